#pragma once
// What a unit needs of the application and its main window. The default methods do nothing (or
// report "absent"), so the device link works with no window at all; the application implements
// it and hands it to the units in their UnitContext. Every method runs on the GUI thread.
#include <QString>
#include <QtGlobal>

class Glintar;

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
