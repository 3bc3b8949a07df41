#pragma once
// One unit: a Glintar found on USB, the Kinetis bootloader of a unit's USB enhancement module,
// or a simulated unit loaded from a file. It holds the unit's identity and variant (value structs
// read whole and changed only through the unit's named steps), the menus and controls, its panel
// and the windows opened for it, and three parts that own the rest: the link and its queues
// (link()), the connection state machine, which hands each reply to the reply parser
// (stateMachine()), and the description, cache, settings and simulator files (files()). Other
// layers call the parts' entry points through these.
//
// Units are shared: always create them with Glintar::create (the registry holds the owning
// references; widgets, menus, the Oculet and windows hold weak ones). Each unit keeps the
// UnitContext it was created with and reaches every service above the link through services().
// Everything runs on the GUI thread; nothing is locked.

#include "device/CommState.h"
#include "device/GLHID.h"
#include "device/GLRequest.h"
#include "device/GlintarIdentity.h"
#include "device/GlintarLinkQueues.h"
#include "device/GlintarStateMachine.h"
#include "device/GlintarVariant.h"
#include "device/UnitContext.h"
#include "device/UnitOculet.h"
#include "device/UnitPanel.h"
#include "device/UnitWindow.h"
#include "device/files/GlintarFiles.h"
#include "device/model/GLControl.h"
#include "device/model/GLMenu.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

using GLMenuPtr = std::shared_ptr<GLMenu>;

namespace GLReply {
struct Header;
struct KernelHeader;
struct ModuleHeader;
struct Version;
} // namespace GLReply
namespace GlintarTest {
struct UnitAccess;
}

class Glintar : public std::enable_shared_from_this<Glintar> {
public:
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
    // The 1/60 s tick count of the unit's clock.
    [[nodiscard]] qint64 currentTicks() const;

    // The parts. They live as long as the unit.
    [[nodiscard]] GlintarLinkQueues &link() { return mLink; }
    [[nodiscard]] const GlintarLinkQueues &link() const { return mLink; }
    [[nodiscard]] GlintarStateMachine &stateMachine() { return mStateMachine; }
    [[nodiscard]] const GlintarStateMachine &stateMachine() const { return mStateMachine; }
    [[nodiscard]] GlintarFiles &files() { return mFiles; }
    [[nodiscard]] const GlintarFiles &files() const { return mFiles; }

    // Picks the protocol variant and timing from the HID product (or the simulated flag), makes
    // the hidden panel and opens the link; a unit whose link cannot be opened closes its panel
    // and removes itself from the application's list.
    void Startup();
    // Ends the link and the user interface for good (state 51). With remove, the unit also
    // leaves the application's list, unless it is the unit under firmware update.
    void Close(bool remove);

    // The panel and the windows, made by the layers above through the unit's services.
    void BuildInterface();
    void Selected(bool selected);
    void GetInfo();
    void GetUpdates();
    void OpenConsole();
    void OpenRenameWindow();

    // User changes and other requests. value / valueString: an invalid QVariant means absent;
    // value wins when both are present.
    void SetControl(int controlNumber, const QVariant &value, const QVariant &valueString, int flag);
    void SetAllToDefault();
    [[nodiscard]] QString GetControlString(int controlNumber);
    void Rename(const QString &newName);
    void SendOculetSelectionReq();
    // What the widgets and the screen-selection link send, onto the user-change queue as GLRequest
    // builds it: a control block (sent whole), a do-it press, and a set value in the widgets'
    // 5-byte form (SetControl queues the 40-byte one).
    void sendControlBlock(const QByteArray &block);
    void sendDoIt(int controlNumber);
    void sendValue(int controlNumber, qint64 value, int flag);
    // Drops the 5-byte set values still queued that `drop` picks.
    void dropQueuedValues(const std::function<bool(const GLRequest::ShortSetValue &)> &drop);
    // The device console's requests, sent at once ahead of the queued changes. A command's text
    // arrives cut to what the console takes. The module's reset and the console's go-kernel
    // through the module restart the unit, which leaves the registry once the request is written.
    void sendConsoleLine(const QString &command);
    void sendTypeOnly(quint8 type);
    void sendReset();
    void sendModuleToBootloader();
    void sendModuleReset();
    void sendConsoleGoKernel();
    // Firmware hand-over.
    void GoToKernel();
    [[nodiscard]] bool KernelVersionGood();
    void ResumeOperation();
    void UpdateSoftware(const QString &file);

    // What the unit says it is, and which kind of unit it is (see the structs).
    [[nodiscard]] const GlintarIdentity &identity() const { return mIdentity; }
    [[nodiscard]] const GlintarVariant &variant() const { return mVariant; }
    // The replies that say what the unit is, each stored as the reply parser decoded it: the
    // header (model number and name, the unit's name), the version (software and hardware
    // version, serial number, the fourth text), the module header (the USB enhancement module's
    // serial number and versions).
    void HeaderReceived(const GLReply::Header &reply);
    void VersionReceived(const GLReply::Version &reply);
    void ModuleHeaderReceived(const GLReply::ModuleHeader &reply);
    // The kernel header: the unit runs its kernel; it is named "Glintar in Kernel", its model
    // number is "Kernel" and its model name the kernel's version.
    void KernelHeaderReceived(const GLReply::KernelHeader &reply);
    // The system-info reply's protocol version; 1 for a unit that does not know the request.
    void ProtocolVersionKnown(quint8 version) { mVariant.protocolVersion = version; }
    // A unit made from a file is simulated (the simulated-unit loader; the menu-cache reader
    // says which).
    void MarkSimulated(bool simulated) { mVariant.simulated = simulated; }
    // A description or simulated-unit file's text for one field of the identity.
    void Describe(QString GlintarIdentity::*field, const QString &text) { mIdentity.*field = text; }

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
    void ClearGLMenus() { mGLMenus.clear(); }
    void ClearGLControls() { mGLControls.fill(nullptr); }

    // The unit holds its panel, windows and screen-selection link; the setters hand it one.
    [[nodiscard]] const std::shared_ptr<UnitPanel> &menuContainer() const { return mMenuContainer; }
    [[nodiscard]] const std::shared_ptr<UnitWindow> &GetInfoWindow() const { return mGetInfoWindow; }
    [[nodiscard]] const std::shared_ptr<UnitConsole> &myConsoleWindow() const { return mMyConsoleWindow; }
    [[nodiscard]] const std::shared_ptr<UnitOculet> &myOculet() const { return mMyOculet; }
    void setMenuContainer(std::shared_ptr<UnitPanel> panel) { mMenuContainer = std::move(panel); }
    void setGetInfoWindow(std::shared_ptr<UnitWindow> window) { mGetInfoWindow = std::move(window); }
    void setMyConsoleWindow(std::shared_ptr<UnitConsole> window) { mMyConsoleWindow = std::move(window); }
    void setMyOculet(std::shared_ptr<UnitOculet> oculet) { mMyOculet = std::move(oculet); }

private:
    // Tests put a unit into the state they start from (tests/support/UnitSetup.h).
    friend struct GlintarTest::UnitAccess;
    void setIdentity(const GlintarIdentity &identity) { mIdentity = identity; }
    void setVariant(const GlintarVariant &variant) { mVariant = variant; }

    // The Startup rules: the variant for a product string and id (sets hasWrenlet / kboot / name).
    void chooseVariant(const QString &productString, int productId);

    const UnitContext *mServices;
    QString mId;
    GlintarIdentity mIdentity;
    GlintarVariant mVariant;
    GLControlTable mGLControls{};
    QList<GLMenuPtr> mGLMenus;
    std::shared_ptr<UnitPanel> mMenuContainer;
    std::shared_ptr<UnitWindow> mGetInfoWindow;
    std::shared_ptr<UnitConsole> mMyConsoleWindow;
    std::shared_ptr<UnitOculet> mMyOculet;
    GlintarLinkQueues mLink;
    GlintarStateMachine mStateMachine;
    GlintarFiles mFiles;
};
