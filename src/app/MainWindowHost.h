#pragma once
// What App and its units need of the main window. The main window implements it; App makes it
// through AppEnvironment::makeMainWindow and owns it.
#include <QString>

class Glintar;
class QObject;

// The main window as App and its units see it.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    // The window itself (a widget), searched for menu items by name.
    [[nodiscard]] virtual QObject *window() = 0;
    // Brings the device list in line with the registry; selects the only unit when none is.
    virtual void UpdateGLList() = 0;
    // Repaints the unit's row; nothing when it has none.
    virtual void UpdateGLListItem(Glintar &unit) = 0;
    // Removes the unit's row; nothing when it has none.
    virtual void RemoveGLListItem(Glintar &unit) = 0;
    // Removes every row of the device list at once, selecting nothing.
    virtual void RemoveAllGLListRows() = 0;
    // Sets the enabled state of every toolbar item of that name.
    virtual void EnableToolItem(const QString &name, bool enabled) = 0;
    // Sets the caption of every toolbar item of that name.
    virtual void SetToolItemCaption(const QString &name, const QString &caption) = 0;
};
