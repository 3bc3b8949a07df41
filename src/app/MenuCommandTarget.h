#pragma once
// A window that serves menu items of its own ("CloseWindow", "MinimizeWindow"). The dispatch
// asks the active window first; App's table serves the rest.
#include <QString>
#include <Qt>

class MenuCommandTarget {
public:
    virtual ~MenuCommandTarget() = default;
    // True when the window serves the name; result then holds the handler's answer.
    virtual bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers,
                                   bool &result) = 0;
};
