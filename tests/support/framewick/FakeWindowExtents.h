#pragma once
// A window's outer rectangle and content area as plain numbers: the frame keeps its thickness
// (left, top, right, bottom) while the content moves and resizes. An outer rectangle that the
// window system failed to give reads all zero when `failing` is set.

#include "platform/overlay/WindowExtents.h"

#include <QMargins>

namespace FramewickTest {

class FakeWindowExtents : public WindowExtents {
public:
    FakeWindowExtents(QRect contentRect, QMargins margins) : content(contentRect), frame(margins) {}

    QString title() const override { return QStringLiteral("Framewick"); }
    QRect outerRect() const override { return failing ? QRect(0, 0, 0, 0) : content.marginsAdded(frame); }
    QRect contentRect() const override { return content; }
    void moveOuterTo(int x, int y) override
    {
        content.moveTopLeft(QPoint(x + frame.left(), y + frame.top()));
        ++moves;
    }
    void setContentSize(int width, int height) override { content.setSize(QSize(width, height)); }

    QRect content;
    QMargins frame;
    bool failing = false;
    int moves = 0;
};

} // namespace FramewickTest
