/*
 * Turns each "true" value into a change of the content rectangle, measuring the frame first for
 * height and top.
 */
#include "core/WindowPlacement.h"

void WindowPlacement::setTrueLeft(int value)
{
    QRect r = contentRect();
    r.moveLeft(value);
    setContentRect(r);
}

void WindowPlacement::setTrueWidth(int value)
{
    QRect r = contentRect();
    r.setWidth(value);
    setContentRect(r);
}

void WindowPlacement::setTrueHeight(int value)
{
    const int extra = frameExtraHeight();
    QRect r = contentRect();
    r.setHeight(value - extra);
    setContentRect(r);
}

void WindowPlacement::setTrueTop(int value)
{
    const int extra = frameExtraHeight();
    QRect r = contentRect();
    // With extra 30, value 100 puts the content at 130, and trueTop() reads 100 again.
    r.moveTop(value + extra);
    setContentRect(r);
}
