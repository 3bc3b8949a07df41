/*
 * Forwards reads and moves to the window extents and derives size changes from the difference
 * between the outer and the content rectangle.
 */
#include "framewick/OuterWindowPlacement.h"

#include "platform/overlay/WindowExtents.h"

namespace fw {

OuterWindowPlacement::OuterWindowPlacement(WindowExtents &window) : mWindow(window) {}

QString OuterWindowPlacement::title() const
{
    return mWindow.title();
}

QRect OuterWindowPlacement::contentRect() const
{
    return mWindow.contentRect();
}

void OuterWindowPlacement::setContentRect(const QRect &rect)
{
    // Only the size of rect is used; its position is ignored.
    mWindow.setContentSize(rect.width(), rect.height());
}

QRect OuterWindowPlacement::outerRect() const
{
    return mWindow.outerRect();
}

int OuterWindowPlacement::trueLeft() const
{
    return outerRect().left();
}

int OuterWindowPlacement::trueTop() const
{
    return outerRect().top();
}

int OuterWindowPlacement::trueWidth() const
{
    return outerRect().width();
}

int OuterWindowPlacement::trueHeight() const
{
    return outerRect().height();
}

void OuterWindowPlacement::SetWindowPos(int x, int y)
{
    mWindow.moveOuterTo(x, y);
}

void OuterWindowPlacement::setTrueLeft(int value)
{
    // The current top is read back and passed along, since a move always takes both coordinates.
    SetWindowPos(value, trueTop());
}

void OuterWindowPlacement::setTrueTop(int value)
{
    SetWindowPos(trueLeft(), value);
}

void OuterWindowPlacement::setTrueWidth(int value)
{
    // Both side borders together: outer 110 around content 100 gives 10, so a value of 210 sets a
    // content width of 200.
    const int frame = trueWidth() - mWindow.contentRect().width();
    mWindow.setContentSize(value - frame, mWindow.contentRect().height());
}

void OuterWindowPlacement::setTrueHeight(int value)
{
    // Title bar and borders together: outer 330 around content 300 gives 30, so a value of 430
    // sets a content height of 400.
    const int frame = trueHeight() - mWindow.contentRect().height();
    mWindow.setContentSize(mWindow.contentRect().width(), value - frame);
}

} // namespace fw
