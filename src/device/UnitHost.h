#pragma once
// What a unit needs of the application and its main window. The application implements it and
// hands it to the units in their UnitContext, which holds the default for a unit made without
// one. Every method runs on the GUI thread.
#include <QString>

class Glintar;

// The application object and its main window.
class UnitHost {
public:
    virtual ~UnitHost() = default;
    // App.RemoveGlintar: drops every registry entry with the unit's id, refreshes the list.
    virtual void RemoveGlintar(Glintar &unit) = 0;
    // MainWindow.UpdateGLList: brings the device list in line with the registry.
    virtual void UpdateGLList() = 0;
    // MainWindow.UpdateGLListItem: repaints the unit's row; nothing when it has none.
    virtual void UpdateGLListItem(Glintar &unit) = 0;
    // MainWindow.RemoveGLListItem: removes the row tagged with the unit's id.
    virtual void RemoveGLListItem(Glintar &unit) = 0;
    // MainWindow.EnableToolItem: "SaveSettings", "LoadSettings", "ScreenSelectTB", "Info".
    virtual void EnableToolItem(const QString &name, bool enabled) = 0;
    // Enables a menu-bar item by name: "MI_ShowFramewick", "MI_OpenConsoleWin".
    virtual void EnableMenuItem(const QString &name, bool enabled) = 0;
    // Sets the caption of the "ScreenSelectTB" tool item and the text of MI_ShowFramewick
    // ("Show Selection" / "Hide Selection").
    virtual void SetScreenSelectCaption(const QString &caption) = 0;
    // The two texts set apart, for when the companion has gone: the "ScreenSelectTB" tool item
    // gets "Show Selection" while MI_ShowFramewick reads "Show Framewick".
    virtual void SetScreenSelectToolCaption(const QString &caption) = 0;
    virtual void SetShowFramewickMenuText(const QString &text) = 0;
    // The companion's options request: App.prefWin (made by the application's window factory
    // when absent) shown at "ScreenSelectionPrefsTB", repainted, raised and activated; without a
    // preferences window, the log says so.
    virtual void ShowSelectionPreferences() = 0;
    // App.cacheFolderItem: the menu-cache folder; empty while none is set.
    [[nodiscard]] virtual QString cacheFolder() const = 0;
    // Whether the unit is the application's selected unit.
    [[nodiscard]] virtual bool isSelected(const Glintar &unit) const = 0;
};
