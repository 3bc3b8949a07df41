#pragma once
// A control's display state (GLControl.controlDisplay) shown on its widget: 0 shown with its box
// enabled, 1 shown with its box disabled, 2 hidden with its box disabled. Any other value changes
// nothing and gives false, so the caller's own enabled state stands.

#include <QWidget>

namespace Blocks {

inline bool ShowDisplayState(QWidget &widget, QWidget &box, int display)
{
    switch (display) {
    case 0:
        box.setEnabled(true);
        widget.setVisible(true);
        return true;
    case 1:
        box.setEnabled(false);
        widget.setVisible(true);
        return true;
    case 2:
        box.setEnabled(false);
        widget.setVisible(false);
        return true;
    default:
        return false;
    }
}

} // namespace Blocks
