#pragma once
// One unit: a Glintar found on USB, the Kinetis bootloader of a unit's USB enhancement module,
// or a simulated unit loaded from a file. It holds the unit's identity and description, the
// protocol variant and step timing, the connection state, the menus and controls, its panel and
// the windows opened for it. Its parts do the work behind the entry points below: the link and
// its queues (GlintarLinkQueues), the connection state machine and the apply side of the reply
// parser (GlintarStateMachine), and the description, cache, settings and simulator files
// (GlintarFiles).
//
// Units are shared: always create them with Glintar::create (the registry holds the owning
// references; widgets, menus, the Oculet and windows hold weak ones). Each unit keeps the
// UnitContext it was created with and reaches every service above the link through services().
// Everything runs on the GUI thread; nothing is locked.

#include "device/CommState.h"
#include "device/GLHID.h"
#include "device/GlintarLinkQueues.h"
#include "device/GlintarStateMachine.h"
#include "device/UnitContext.h"
#include "device/UnitOculet.h"
#include "device/UnitPanel.h"
#include "device/UnitWindow.h"
#include "device/files/GlintarFiles.h"
#include "device/model/GLControl.h"
#include "device/model/GLMenu.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

using GLMenuPtr = std::shared_ptr<GLMenu>;

class Glintar : public std::enable_shared_from_this<Glintar> {
public:
    // Protocol variants (USBCommVersion) chosen by Startup from the HID product.
    enum CommVersion : int {
        kVariantDefault = 0,   // none of the rules matched
        kVariantPid802 = 1,    // product id 0x802
        kVariantGlintar20 = 2, // "Glintar 2.0" with product id 0x803
        kVariantSimulated = 3,
        kVariantPid800 = 4,    // product id 0x800 or 0x810
        kVariantEnhanced = 6,  // "Glintar Enhanced" (has the USB enhancement module)
        kVariantKBoot = 8,     // "Kinetis Bootloader"
        kVariantGlintar30 = 9, // "Glintar 3.0"
    };

    // A new unit on its HID link (nullptr for a simulated unit), with a new id. The context is
    // not owned and must outlive the unit.
    [[nodiscard]] static std::shared_ptr<Glintar> create(const UnitContext &services,
                                                         std::shared_ptr<GLHID> hid);
    // Use create(); public only so that std::make_shared can reach it.
    Glintar(const UnitContext &services, std::shared_ptr<GLHID> hid);
    ~Glintar();
    Glintar(const Glintar &) = delete;
    Glintar &operator=(const Glintar &) = delete;

    // The unit's id: a UUID text made at creation, unique for the program's run.
    [[nodiscard]] QString id() const { return mId; }

    // The services this unit was created with.
    [[nodiscard]] const UnitContext &services() const { return *mServices; }

    // --- object: start-up and close ------------------------------------------------------------

    // Picks the protocol variant and timing from the HID product (or the simulated flag), makes
    // the hidden panel and opens the link; a unit whose link cannot be opened closes its panel
    // and removes itself from the application's list.
    void Startup();
    // Ends the link and the user interface for good (state 51). With remove, the unit also
    // leaves the application's list, unless it is the unit under firmware update.
    void Close(bool remove);

    // --- frame readers (bounds-checked: GetByte / GetShort throw GLFrame::MalformedFrame) ------

    // The checksum a received frame should carry, from its own length byte.
    [[nodiscard]] quint8 CalculateChecksum(const QByteArray &packet);
    int GetByte(int position, const QByteArray &packet, quint8 &value) const;
    int GetShort(int position, const QByteArray &packet, qint16 &value) const;
    // Throws GLFrame::MalformedFrame when the text's 0x00 is not inside the frame's payload.
    int GetString(int position, const QByteArray &packet, QString &value) const;

    // --- send queue and receive path -----------------------------------------------------------

    // Queues a message (type byte + payload, no frame). count > 0 takes exactly count bytes,
    // zero-filled where the message is shorter; count <= 0 takes the message whole. Refused with
    // a level-3 line when longer than 62 bytes; dropped for a unit that is simulated or closed.
    void SendGLMsg(int count, const QByteArray &message);
    // Frames and writes the oldest queued message. True when the link was used (written, or
    // dropped for a simulated unit or one whose glintarStatus is not 0). False on an empty queue
    // and on a write failure, which has closed the unit.
    [[nodiscard]] bool PopMsgQueue();
    // Reads at most one report and hands it to ReceiveData. True when a report was read and
    // handled; False when none was waiting, and after a read failure, which has closed and
    // removed the unit.
    [[nodiscard]] bool HIDManager();
    // Tests a received report's length and checksum and hands a good frame to ParseIncoming.
    // Bad reports are logged and dropped; a frame that the parser finds malformed (a read past
    // its end) is logged and dropped with the connection state unchanged.
    void ReceiveData(const QByteArray &packet);

    // The 1/60 s tick count of the unit's clock.
    [[nodiscard]] qint64 currentTicks() const;

    // --- panel and windows (forwarded to the layers above) -------------------------------------

    void BuildInterface();
    // The panel builder has built the unit's panel (interfaceStatus 1).
    void InterfaceBuilt();
    // The unit's panel is shown: polling goes on with the refresh of the selected menu (state 21).
    void ResumeRefresh();
    // The firmware updater has taken the unit over: the state machine hands its steps to the
    // updater (state 52).
    void EnterFirmwareUpdate();
    void Selected(bool selected);
    void GetControl() {}
    void GetInfo();
    void GetUpdates();
    void OpenConsole();
    void OpenRenameWindow();

    // --- connection state machine, requests and reply parser -----------------------------------

    // One step of the connection state machine.
    void GLCommControl();
    // User changes and other requests.
    void ClearUserSetCntlQueue();
    [[nodiscard]] QString GetControlString(int controlNumber);
    void Rename(const QString &newName);
    void SendOculetSelectionReq();
    void SetAllToDefault();
    // value / valueString: an invalid QVariant means absent. value wins when both are present.
    void SetControl(int controlNumber, const QVariant &value, const QVariant &valueString, int flag);
    [[nodiscard]] bool PopUserSetCntlQueue();
    // A ready set-value or set-string body for the state machine to send (see GLRequest).
    void QueueUserSetControl(const QByteArray &entry);
    // Takes back the queued user changes that `drop` picks (a widget's own repeats).
    void RemoveUserSetControls(const std::function<bool(const QByteArray &)> &drop);
    // Queued user changes, oldest first.
    [[nodiscard]] const QList<QByteArray> &userSetControlQueue() const;
    // Firmware hand-over.
    void GoToKernel();
    void KBootCommControl();
    [[nodiscard]] bool KernelVersionGood();
    void ResumeOperation();
    void UpdateSoftware(const QString &file);
    // State-machine helpers.
    [[nodiscard]] int GetLastCntlNum() const;
    [[nodiscard]] bool GetNextCntlNum(int start);
    [[nodiscard]] int GetNextMenuRefreshIndex(int index, const QList<qint64> &controlNumbers) const;
    void WaitUntilTryingTo(CommState state);
    // The reply parser: type is the frame's byte 1, packet the whole received report.
    // False when the frame is malformed (a field runs past its end): nothing was stored then.
    [[nodiscard]] bool ParseIncoming(quint8 type, const QByteArray &packet);
    [[nodiscard]] bool wrenletMessageHandler(const QByteArray &packet);
    // The menu-cache file name: modelNumber_swVersion_hwVersion.cached.json in the cache folder.
    [[nodiscard]] QString menuCacheFile() const;

    // --- description JSON, menu cache, settings and simulator files ----------------------------

    // The unit's device description: "format" 1, the six identity texts, "menu" (one entry per
    // menu) and "control" (256 entries, null for an empty slot), keys in that order.
    [[nodiscard]] nlohmann::ordered_json JSON() const;
    // Loads a description into the unit (identity, then menus appended, then controls by slot).
    // False when it fails: its own checks log a "glJSON() ..." line at level 3; other faults (no
    // "control", an entry that is no object, a member missing in an entry) are left to the
    // caller to report. Either way what was stored before the failure stays.
    [[nodiscard]] bool setJSON(const nlohmann::json &description);
    // Reads a description file into the unit, after setting `simulated` to `flag`. Returns false
    // after logging "Sim file: <path> failed to load." at level 3 when the file cannot be read,
    // is no JSON object or fails to load (the "glJSON()" checks included).
    // In the cache state: on false call MenuCacheReject(file) and go to the full download.
    [[nodiscard]] bool MenuCacheRead(const QString &file, bool flag);
    // After a cache file failed to load: empties GLMenus and GLControls and renames the file to
    // "<file>.bad" (replacing an older one), so the download that follows writes a good cache.
    void MenuCacheReject(const QString &file);
    // Writes the description file whole, "app-version" added, as compact UTF-8 JSON. Returns
    // false, with a level-3 line, when the file cannot be written (a file already there is then
    // left as it was) or none is given: it never asks, so a cache name that could not be made
    // does not open a dialog in the middle of a download.
    [[nodiscard]] bool MenuCacheWrite(const QString &file);
    // The settings commands: ask for a file, then save, or check and replay through state 49.
    void SettingsLoad();
    void SettingsSave();
    // Fills a new unit from a simulated-unit file (JSON or the older text form; a text-form file
    // also gets its JSON copy "<name>.json.sim" beside it). Returns false, with the reason in
    // `reason` when given, when the file cannot be read or is broken; what was loaded before the
    // failure stays in the unit. A copy that cannot be written only logs at level 2.
    [[nodiscard]] bool SimulatorLoad(const QString &file, bool flag, QString *reason = nullptr);
    // Writes the unit's description file like MenuCacheWrite; with an empty file it first asks
    // with the "Save Simulator File" dialog and writes nothing when the user cancels (true).
    [[nodiscard]] bool SimulatorSave(const QString &file = QString());

    // --- stored properties ---------------------------------------------------------------------

    // Identity.
    [[nodiscard]] const QString &name() const { return mName; }
    [[nodiscard]] const QString &modelNumber() const { return mModelNumber; }
    [[nodiscard]] const QString &modelName() const { return mModelName; }
    [[nodiscard]] const QString &serialNumber() const { return mSerialNumber; }
    [[nodiscard]] const QString &swVersion() const { return mSwVersion; }
    [[nodiscard]] const QString &hwVersion() const { return mHwVersion; }
    // The fourth text of the version reply.
    [[nodiscard]] const QString &kernelFast() const { return mKernelFast; }
    // Five characters, quotes included.
    [[nodiscard]] const QString &kernelVersion() const { return mKernelVersion; }
    [[nodiscard]] quint8 protocolVersion() const { return mProtocolVersion; }
    // The identity comes from the unit's replies and description files; these set one text (they
    // send nothing: Rename asks the unit itself).
    void setName(const QString &text) { mName = text; }
    void setModelNumber(const QString &text) { mModelNumber = text; }
    void setModelName(const QString &text) { mModelName = text; }
    void setSerialNumber(const QString &text) { mSerialNumber = text; }
    void setSwVersion(const QString &text) { mSwVersion = text; }
    void setHwVersion(const QString &text) { mHwVersion = text; }
    void setKernelFast(const QString &text) { mKernelFast = text; }
    void setKernelVersion(const QString &text) { mKernelVersion = text; }
    void setProtocolVersion(quint8 version) { mProtocolVersion = version; }

    // Link and variant.
    // The unit's HID link; none for a simulated unit.
    [[nodiscard]] const std::shared_ptr<GLHID> &myHID() const;
    [[nodiscard]] bool simulated() const { return mSimulated; }
    [[nodiscard]] bool kboot() const { return mKboot; }           // the Kinetis bootloader device
    [[nodiscard]] bool inKernel() const { return mInKernel; }     // the unit runs its kernel
    [[nodiscard]] bool hasWrenlet() const { return mHasWrenlet; } // has the USB enhancement module
    [[nodiscard]] qint64 USBCommVersion() const { return mUSBCommVersion; }
    // A unit made from a file (the simulated-unit loader, the menu-cache reader) is simulated.
    void setSimulated(bool on) { mSimulated = on; }
    // The variant flags are chosen by Startup and the kernel reply; these put a unit into one.
    void setKboot(bool on) { mKboot = on; }
    void setInKernel(bool on) { mInKernel = on; }
    void setHasWrenlet(bool on) { mHasWrenlet = on; }

    // Connection state and timing.
    [[nodiscard]] bool commEnabled() const { return mCommEnabled; }
    [[nodiscard]] qint64 glintarStatus() const
    {
        return mGlintarStatus;
    } // 0 running, 1 loading a cached menu, 2 closed
    [[nodiscard]] qint64 interfaceStatus() const
    {
        return mInterfaceStatus;
    } // 0 started, 1 panel built, 3 closed
    [[nodiscard]] CommState commControlState() const { return mCommControlState; }
    [[nodiscard]] qint64 commPeriod() const { return mCommPeriod; }
    [[nodiscard]] qint64 commSkip() const { return mCommSkip; }
    [[nodiscard]] qint64 waitCycleCount() const { return mWaitCycleCount; }
    [[nodiscard]] qint64 waitCycleTimeOut() const
    {
        return mWaitCycleTimeOut;
    } // 200 / commPeriod: 50, 100 or 200
    [[nodiscard]] qint64 waitCycleTimeOutCount() const { return mWaitCycleTimeOutCount; }
    [[nodiscard]] qint64 loadTimeStartTicks() const { return mLoadTimeStartTicks; }
    // The state machine's next step is `state`; also puts a unit into a state to test one step.
    void GoToState(CommState state) { mCommControlState = state; }
    void setCommEnabled(bool on) { mCommEnabled = on; }
    void setGlintarStatus(qint64 status) { mGlintarStatus = status; }
    void setInterfaceStatus(qint64 status) { mInterfaceStatus = status; }
    void setCommPeriod(qint64 period) { mCommPeriod = period; }
    void setCommSkip(qint64 count) { mCommSkip = count; }
    void setWaitCycleCount(qint64 count) { mWaitCycleCount = count; }
    void setWaitCycleTimeOut(qint64 count) { mWaitCycleTimeOut = count; }
    void setWaitCycleTimeOutCount(qint64 count) { mWaitCycleTimeOutCount = count; }
    void setLoadTimeStartTicks(qint64 ticks) { mLoadTimeStartTicks = ticks; }

    // Queued messages (unframed, type byte first), oldest first.
    [[nodiscard]] const QList<QByteArray> &messageQueue() const;
    // Drops every message not yet sent.
    void ClearMsgQueue();
    // A request that restarts the unit (the module's reset, the module's go-to-kernel) must be
    // written before the unit leaves the registry: the console asks here, and the polling tick
    // drops the unit once its send queue is empty, or once kRemovalBoundTicks have passed.
    void RequestRemovalWhenSent();
    // Whether a requested removal is due now.
    [[nodiscard]] bool removalDue() const;
    [[nodiscard]] bool removalRequested() const;
    // The registry has removed the unit for its request; a later request starts afresh.
    void RemovalDone();
    static constexpr qint64 kRemovalBoundTicks = GlintarLinkQueues::kRemovalBoundTicks;

    // Menu download and refresh.
    [[nodiscard]] quint8 menuCount() const { return mMenuCount; }
    [[nodiscard]] qint64 menuReqNumber() const { return mMenuReqNumber; }
    [[nodiscard]] qint64 controlDefReqNum() const { return mControlDefReqNum; }
    [[nodiscard]] qint64 controlValListItemReqNum() const { return mControlValListItemReqNum; }
    [[nodiscard]] bool cachedMenu() const { return mCachedMenu; }
    [[nodiscard]] qint64 menuRefreshControlIndex() const { return mMenuRefreshControlIndex; }
    [[nodiscard]] qint64 menuSelected() const { return mMenuSelected; }
    // The download's counters move with its replies; these also put a unit at one point of it.
    void setMenuCount(quint8 count) { mMenuCount = count; }
    void setMenuReqNumber(qint64 number) { mMenuReqNumber = number; }
    void setControlDefReqNum(qint64 number) { mControlDefReqNum = number; }
    void setControlValListItemReqNum(qint64 number) { mControlValListItemReqNum = number; }
    void setCachedMenu(bool on) { mCachedMenu = on; }
    // The panel shows another menu: the refresh starts over in the selected one.
    void setMenuRefreshControlIndex(qint64 index) { mMenuRefreshControlIndex = index; }
    void setMenuSelected(qint64 index) { mMenuSelected = index; }
    // The controls, index = control number (nullptr where there is none), and the menus, index =
    // the menu's index and its page in the panel.
    [[nodiscard]] const GLControlTable &GLControls() const { return mGLControls; }
    [[nodiscard]] const QList<GLMenuPtr> &GLMenus() const { return mGLMenus; }
    // A control stored in its slot (nullptr empties the slot); a menu appended after the others.
    void SetGLControl(int number, GLControlPtr control)
    {
        mGLControls[static_cast<std::size_t>(number)] = std::move(control);
    }
    void AppendGLMenu(GLMenuPtr menu) { mGLMenus.append(std::move(menu)); }
    void SetGLMenus(QList<GLMenuPtr> menus) { mGLMenus = std::move(menus); }
    // Empties the menus, or every control slot.
    void ClearGLMenus() { mGLMenus.clear(); }
    void ClearGLControls() { mGLControls.fill(nullptr); }

    // Panel, windows and the screen-selection link.
    [[nodiscard]] const std::shared_ptr<UnitPanel> &menuContainer() const { return mMenuContainer; }
    [[nodiscard]] const std::shared_ptr<UnitWindow> &GetInfoWindow() const { return mGetInfoWindow; }
    [[nodiscard]] const std::shared_ptr<UnitConsole> &myConsoleWindow() const { return mMyConsoleWindow; }
    [[nodiscard]] const std::shared_ptr<UnitOculet> &myOculet() const { return mMyOculet; }
    // The unit holds its panel, windows and screen-selection link; these hand it one (or none).
    void setMenuContainer(std::shared_ptr<UnitPanel> panel) { mMenuContainer = std::move(panel); }
    void setGetInfoWindow(std::shared_ptr<UnitWindow> window) { mGetInfoWindow = std::move(window); }
    void setMyConsoleWindow(std::shared_ptr<UnitConsole> window) { mMyConsoleWindow = std::move(window); }
    void setMyOculet(std::shared_ptr<UnitOculet> oculet) { mMyOculet = std::move(oculet); }

    // USB enhancement module.
    [[nodiscard]] const QString &wrenletSerialNumber() const { return mWrenletSerialNumber; }
    [[nodiscard]] const QString &wrenletSWVersion() const { return mWrenletSWVersion; }
    [[nodiscard]] const QString &wrenletHWVersion() const { return mWrenletHWVersion; }
    [[nodiscard]] const QByteArray &wrenletHeader() const { return mWrenletHeader; }
    [[nodiscard]] qint64 bootProgress() const { return mBootProgress; }
    // The module's header reply names the module.
    void setWrenletSerialNumber(const QString &text) { mWrenletSerialNumber = text; }
    void setWrenletSWVersion(const QString &text) { mWrenletSWVersion = text; }
    void setWrenletHWVersion(const QString &text) { mWrenletHWVersion = text; }
    // -1 when no firmware is being written; 0 and up while the bootloader takes the image.
    void setBootProgress(qint64 progress) { mBootProgress = progress; }

private:
    GLControlTable mGLControls{};
    QList<GLMenuPtr> mGLMenus;
    // The Startup rules: the variant for a product string and id (sets hasWrenlet / kboot / name).
    void chooseVariant(const QString &productString, int productId);

    const UnitContext *mServices;
    QString mId;

    // Identity.
    QString mName = QStringLiteral("Loading\u2026");
    QString mModelNumber;
    QString mModelName;
    QString mSerialNumber;
    QString mSwVersion;
    QString mHwVersion;
    QString mKernelFast;
    QString mKernelVersion = QStringLiteral("\"N/A\"");
    quint8 mProtocolVersion = 0;

    // Connection state and timing.
    bool mCommEnabled = false;
    qint64 mGlintarStatus = 0;
    qint64 mInterfaceStatus = 0;
    CommState mCommControlState = CommState::Inactive;
    qint64 mCommPeriod = 1;
    qint64 mCommSkip = 0;
    qint64 mWaitCycleCount = 0;
    qint64 mWaitCycleTimeOut = 0;
    qint64 mWaitCycleTimeOutCount = 0;
    qint64 mLoadTimeStartTicks = 0;

    // Menu download and refresh.
    quint8 mMenuCount = 0;
    qint64 mMenuReqNumber = 0;
    qint64 mControlDefReqNum = 0;
    qint64 mControlValListItemReqNum = 0;
    bool mCachedMenu = false;
    qint64 mMenuRefreshControlIndex = 0;
    qint64 mMenuSelected = 0;

    // Link and variant.
    bool mSimulated = false;
    bool mKboot = false;
    bool mInKernel = false;
    bool mHasWrenlet = false;
    qint64 mUSBCommVersion = 0;

    // Panel, windows and the screen-selection link.
    std::shared_ptr<UnitPanel> mMenuContainer;
    std::shared_ptr<UnitWindow> mGetInfoWindow;
    std::shared_ptr<UnitConsole> mMyConsoleWindow;
    std::shared_ptr<UnitOculet> mMyOculet;

    // USB enhancement module.
    QString mWrenletSerialNumber;
    QString mWrenletSWVersion;
    QString mWrenletHWVersion;
    QByteArray mWrenletHeader = QByteArray(48, '\0'); // kept for the module header's layout; unused
    qint64 mBootProgress = -1;
    GlintarLinkQueues mLink;
    GlintarStateMachine mStateMachine;
    GlintarFiles mFiles;
};
