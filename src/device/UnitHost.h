#pragma once
// What a unit needs from the layers above the device link: the application and its main window,
// the panel builder, the firmware updater, the companion link, the secondary windows, and a clock.
// Each is a small interface whose default methods do nothing (or report "absent"), so the device
// link works with no window at all. The upper layers implement them and install them at start-up
// through UnitServices; tests install recording doubles the same way.
//
// None of these objects is owned by the device link. Every method runs on the GUI thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class Glintar;
class QObject;

// --- objects a unit keeps, made by the layers above -------------------------------------------

// A unit's control panel (MenuContainer), embedded hidden in the main window when it is made.
class UnitPanel {
public:
    virtual ~UnitPanel() = default;
    // Closes the panel; it leaves the main window. Further calls are harmless.
    virtual void close() = 0;
    virtual void setVisible(bool visible) { Q_UNUSED(visible); }
    virtual void setEnabled(bool enabled) { Q_UNUSED(enabled); }
    // Whether the panel's page panel (MenuTabPanel) is visible; the reply parser asks before it
    // lets the selected menu update itself.
    [[nodiscard]] virtual bool menuTabPanelVisible() const { return false; }
};

// A window opened for one unit (the information window), closed when the unit closes.
class UnitWindow {
public:
    virtual ~UnitWindow() = default;
    virtual void close() = 0;
};

// A unit's console window: shows console output.
class UnitConsole : public UnitWindow {
public:
    // packet: a whole received console message (frame from byte 0).
    virtual void ReceiveData(const QByteArray &packet) = 0;
};

// The screen-selection indicator widget (ControlScreenSelectionInd) as the link sees it.
class SelectionIndicatorView {
public:
    virtual ~SelectionIndicatorView() = default;
    // Redraws the picture from the link's last report.
    virtual void SpecialUpdateDisplay() = 0;
};

// The selection the unit reported last (Oculet fields), all 0 before the first report.
struct SelectionReport {
    qint64 cropLeft = 0;
    qint64 cropRight = 0;
    qint64 cropTop = 0;
    qint64 cropBottom = 0;
    qint64 aspect = 0; // 0 "4:3", 1 "Manual", 2 "16:9"
    qint64 screenWidth = 0;
    qint64 screenHeight = 0;
};

// A unit's screen-selection link (Oculet). Keeps only a non-owning reference to its unit.
class UnitOculet {
public:
    virtual ~UnitOculet() = default;
    // block: one control block, its checksum already tested by the caller.
    virtual void ReceiveControlBlock(const QByteArray &block) = 0;
    // Redraws the screen-selection indicator registered with the link
    // (Oculet.myControlScreenSelectionInd) from the link's last report; nothing when no
    // indicator has registered.
    virtual void SpecialUpdateIndicator() {}
    // Oculet.myControlScreenSelectionInd: the indicator to redraw; the last one registered wins.
    // object is the indicator widget itself, held through a QPointer (a deleted widget reads as
    // none); view is the same object seen through its interface.
    virtual void setIndicator(QObject *object, SelectionIndicatorView *view)
    {
        Q_UNUSED(object);
        Q_UNUSED(view);
    }
    // The registered indicator, or nullptr when none is (or it has been deleted).
    [[nodiscard]] virtual SelectionIndicatorView *indicator() const { return nullptr; }
    // The last report's fields.
    [[nodiscard]] virtual SelectionReport lastReport() const { return {}; }
    // Oculet.SendSelection: queues a selection control block (0x40) for the unit.
    virtual void SendSelection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect)
    {
        Q_UNUSED(left);
        Q_UNUSED(right);
        Q_UNUSED(top);
        Q_UNUSED(bottom);
        Q_UNUSED(aspect);
    }
};

// --- the services -----------------------------------------------------------------------------

// The application object and its main window.
class UnitHost {
public:
    virtual ~UnitHost() = default;
    // App.RemoveGlintar: drops every registry entry with the unit's id, refreshes the list.
    virtual void RemoveGlintar(Glintar &unit) { Q_UNUSED(unit); }
    // MainWindow.UpdateGLList: brings the device list in line with the registry.
    virtual void UpdateGLList() {}
    // MainWindow.UpdateGLListItem: repaints the unit's row; nothing when it has none.
    virtual void UpdateGLListItem(Glintar &unit) { Q_UNUSED(unit); }
    // MainWindow.RemoveGLListItem: removes the row tagged with the unit's id.
    virtual void RemoveGLListItem(Glintar &unit) { Q_UNUSED(unit); }
    // MainWindow.EnableToolItem: "SaveSettings", "LoadSettings", "ScreenSelectTB", "Info".
    virtual void EnableToolItem(const QString &name, bool enabled)
    {
        Q_UNUSED(name);
        Q_UNUSED(enabled);
    }
    // Enables a menu-bar item by name: "MI_ShowFramewick", "MI_OpenConsoleWin".
    virtual void EnableMenuItem(const QString &name, bool enabled)
    {
        Q_UNUSED(name);
        Q_UNUSED(enabled);
    }
    // Sets the caption of the "ScreenSelectTB" tool item and the text of MI_ShowFramewick
    // ("Show Selection" / "Hide Selection").
    virtual void SetScreenSelectCaption(const QString &caption) { Q_UNUSED(caption); }
    // The two texts set apart, for when the companion has gone: the "ScreenSelectTB" tool item
    // gets "Show Selection" while MI_ShowFramewick reads "Show Framewick".
    virtual void SetScreenSelectToolCaption(const QString &caption) { Q_UNUSED(caption); }
    virtual void SetShowFramewickMenuText(const QString &text) { Q_UNUSED(text); }
    // The companion's options request: App.prefWin (made by the application's window factory
    // when absent) shown at "ScreenSelectionPrefsTB", repainted, raised and activated. The
    // default says in the log that there is no preferences window.
    virtual void ShowSelectionPreferences();
    // App.cacheFolderItem: the menu-cache folder; empty while none is set.
    [[nodiscard]] virtual QString cacheFolder() const { return {}; }
    // Whether the unit is the application's selected unit.
    [[nodiscard]] virtual bool isSelected(const Glintar &unit) const
    {
        Q_UNUSED(unit);
        return false;
    }
};

// The panel layer: makes, builds and shows a unit's panel.
class PanelBuilder {
public:
    virtual ~PanelBuilder() = default;
    // Makes the unit's MenuContainer, owned by the unit: embedded in the main window at
    // x = the device list's width, y = 0, its own width, the main window's height, locked to all
    // four sides, invisible. nullptr where there is no window (the unit then has no panel).
    [[nodiscard]] virtual std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // Glintar.BuildInterface: builds the panel from GLMenus / GLControls, then sets
    // interfaceStatus 1, repaints the row and calls Selected(true) for the selected unit.
    virtual void BuildInterface(Glintar &unit) { Q_UNUSED(unit); }
    // Glintar.Selected: hides or shows the unit's panel (see the panel layer).
    virtual void Selected(Glintar &unit, bool selected)
    {
        Q_UNUSED(unit);
        Q_UNUSED(selected);
    }
};

// The firmware updater (ProgramFirmware). Every call takes the unit under update.
class FirmwareHost {
public:
    virtual ~FirmwareHost() = default;
    // Serial number of the unit under update; empty while no update is under way.
    [[nodiscard]] virtual QString targetSerialNumber() const { return {}; }
    // The updater's state; 0 idle, 18 waiting for the module's bootloader device.
    [[nodiscard]] virtual int updateState() const { return 0; }
    virtual void Init(Glintar &unit, const QString &file)
    {
        Q_UNUSED(unit);
        Q_UNUSED(file);
    }
    virtual void Manager(Glintar &unit) { Q_UNUSED(unit); }
    virtual void KBootReady(Glintar &unit) { Q_UNUSED(unit); }
    virtual void SRecordAckReceived(Glintar &unit, quint8 status)
    {
        Q_UNUSED(unit);
        Q_UNUSED(status);
    }
    // The two below close the unit and remove it from the registry.
    virtual void GoKernelAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void GoKBootAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void ResetAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void EraseAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void TargetReacquired(Glintar &unit) { Q_UNUSED(unit); }
    // Told by Glintar::Close that the unit under update has closed.
    virtual void LostCommunication() {}
    virtual void SetProgressText(const QString &text) { Q_UNUSED(text); }
};

// The companion link (FramewickIPC).
class CompanionHost {
public:
    virtual ~CompanionHost() = default;
    // Whether the unit is FramewickIPC.linkedDevice (the unit the companion serves).
    [[nodiscard]] virtual bool isLinkedDevice(const Glintar &unit) const
    {
        Q_UNUSED(unit);
        return false;
    }
    // FramewickIPC.QuitFramewick.
    virtual void QuitFramewick() {}
    // Makes the unit's Oculet (non-owning reference to the unit) and appends it to
    // FramewickIPC.oculetList. nullptr where there is no companion link.
    [[nodiscard]] virtual std::shared_ptr<UnitOculet> CreateOculet(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // The refresh step's poll of FramewickIPC.Listen: when the socket exists, is connected and has
    // bytes, reads them all and flushes; otherwise empty.
    [[nodiscard]] virtual QByteArray readListener() { return {}; }
    // FramewickIPC.ReceiveOculetMsg.
    virtual void ReceiveOculetMsg(const QByteArray &data) { Q_UNUSED(data); }
};

// The secondary windows and web pages opened for a unit.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Glintar.GetInfo: opens the unit's information window (owner set); the unit keeps it.
    [[nodiscard]] virtual std::shared_ptr<UnitWindow> GetInfo(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // Glintar.OpenConsole: opens the unit's console window; the unit keeps it.
    [[nodiscard]] virtual std::shared_ptr<UnitConsole> OpenConsole(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // Glintar.OpenRenameWindow: the rename window (kept by the application), name filled in.
    virtual void OpenRenameWindow(Glintar &unit) { Q_UNUSED(unit); }
    // Glintar.GetUpdates: opens the maker's support web page.
    virtual void GetUpdates() {}
};

// Monotonic time in ticks of 1/60 s.
class UnitClock {
public:
    virtual ~UnitClock() = default;
    // The default counts from the first call in the process.
    [[nodiscard]] virtual qint64 ticks() const;
};

// Where a unit finds its services. Each setter takes a pointer that is not owned and must outlive
// its use; nullptr restores the do-nothing default.
namespace UnitServices {
UnitHost &host();
void setHost(UnitHost *host);
PanelBuilder &panel();
void setPanel(PanelBuilder *panel);
FirmwareHost &firmware();
void setFirmware(FirmwareHost *firmware);
CompanionHost &companion();
void setCompanion(CompanionHost *companion);
WindowHost &windows();
void setWindows(WindowHost *windows);
UnitClock &clock();
void setClock(UnitClock *clock);
} // namespace UnitServices
