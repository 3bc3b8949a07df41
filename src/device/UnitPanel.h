#pragma once
// A unit's control panel as the device link sees it; made by the panel builder, owned by the unit.
// Every method runs on the GUI thread.
#include <QString>

// A unit's control panel (MenuContainer), embedded hidden in the main window when it is made.
class UnitPanel {
public:
    virtual ~UnitPanel() = default;
    // Closes the panel; it leaves the main window. Further calls are harmless.
    virtual void close() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Whether the panel's page panel (MenuTabPanel) is visible; the reply parser asks before it
    // lets the selected menu update itself.
    [[nodiscard]] virtual bool menuTabPanelVisible() const = 0;
    // A line for the user over the panel's pages (a settings replay's progress, why it ended);
    // an empty text takes it away.
    virtual void showNotice(const QString &text) = 0;
};
