#pragma once
// Waits for a window under a real window manager (tests run under tests/support/run-with-wm).

#include "platform/window/LiveFrame.h"

#include <QRect>
#include <QTest>
#include <QWidget>

namespace GlintarTest {

// Waits (bounded, 10 s) until the window manager has framed the window and its outer rectangle
// has stopped changing for a few rounds of the event loop. False when it never did. Measured by
// the live frame: a window placed with static gravity is framed without being moved, and its
// frameGeometry() then keeps the frameless rectangle.
inline bool settled(const QWidget &window)
{
    QRect last;
    int steady = 0;
    for (int round = 0; round < 400 && steady < 4; ++round) {
        QTest::qWait(25);
        const QRect now = LiveFrame::outerRect(window);
        const bool framed = now.height() > window.geometry().height();
        steady = framed && now == last ? steady + 1 : 0;
        last = now;
    }
    return steady >= 4;
}

} // namespace GlintarTest
