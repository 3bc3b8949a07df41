#pragma once
// A top-level window's outer rectangle (frame and title bar included) and the two ways to change
// it: move its outer top-left corner, or give its content area another size. Tests implement it
// with plain numbers; QtWindowExtents measures a real window.

#include <QRect>
#include <QString>

class WindowExtents {
public:
    virtual ~WindowExtents() = default;

    [[nodiscard]] virtual QString title() const = 0;
    // The outer rectangle in desktop pixels (right and bottom exclusive). All zero when the
    // window system gives nothing.
    [[nodiscard]] virtual QRect outerRect() const = 0;
    // The content area: the window's own left, top, width and height.
    [[nodiscard]] virtual QRect contentRect() const = 0;
    // Moves the outer top-left corner to (x, y); size and stacking order stay.
    virtual void moveOuterTo(int x, int y) = 0;
    // Gives the content area this size; the corner stays.
    virtual void setContentSize(int width, int height) = 0;
};
