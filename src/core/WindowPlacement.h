#pragma once
// A window as the position helpers measure and move it. The content rectangle is the window's
// own Left, Top, Width, Height (without frame and title bar); the outer rectangle includes
// them. The "true" values are the outer rectangle as the saved positions use it: left and
// width are the content's, height is the outer height, and the whole extra height is taken to
// lie above the content (the title bar).
// WidgetPlacement implements this for a real window; tests implement it with plain numbers.

#include <QRect>
#include <QString>

class WindowPlacement {
public:
    virtual ~WindowPlacement() = default;

    virtual QString title() const = 0;
    virtual QRect contentRect() const = 0;
    virtual void setContentRect(const QRect &rect) = 0;
    // The outer rectangle in desktop points (right and bottom exclusive).
    virtual QRect outerRect() const = 0;

    // Virtual so that a program with another meaning of the "true" values (Framewick's are the
    // whole outer rectangle) can bring its own; these are Glintar Control's.
    virtual int trueLeft() const { return contentRect().left(); }
    virtual int trueWidth() const { return contentRect().width(); }
    virtual int trueHeight() const { return outerRect().height(); }
    virtual int trueTop() const { return contentRect().top() - frameExtraHeight(); }

    // Each assignment changes exactly one of the window's own Left, Top, Width, Height and
    // keeps the frame's extra height as it was measured just before.
    virtual void setTrueLeft(int value);
    virtual void setTrueWidth(int value);
    virtual void setTrueHeight(int value);
    virtual void setTrueTop(int value);

private:
    int frameExtraHeight() const { return trueHeight() - contentRect().height(); }
};
