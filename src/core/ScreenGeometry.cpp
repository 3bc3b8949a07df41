/*
 * Works out the desktop's bounding box, the screen under a point and the screen a window mostly
 * covers, from rectangles alone. Far edges are computed as left + width and top + height, because
 * QRect's right() and bottom() lie one less. The sums are 64-bit, so extreme coordinates do not
 * overflow.
 */
#include "core/ScreenGeometry.h"

#include <algorithm>

namespace ScreenGeometry {

ScreenLayout GetDesktopBounds(const QList<ScreenInfo> &screens)
{
    // Starting at 0 keeps the origin in the box: screens spanning x -1920 to 1920 give width 3840
    // and shift 1920.
    qint64 minLeft = 0, minTop = 0, maxRight = 0, maxBottom = 0;
    for (const ScreenInfo &s : screens) {
        const QRect &r = s.bounds;
        minLeft = std::min<qint64>(minLeft, r.left());
        minTop = std::min<qint64>(minTop, r.top());
        maxRight = std::max<qint64>(maxRight, qint64(r.left()) + r.width());
        maxBottom = std::max<qint64>(maxBottom, qint64(r.top()) + r.height());
    }
    return ScreenLayout{-minLeft + maxRight, -minTop + maxBottom, -minLeft, -minTop};
}

int WhatScreen(const QList<ScreenInfo> &screens, int x, int y, bool useAvailable)
{
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &full = screens[i].bounds;
        const qint64 width = useAvailable ? screens[i].available.width() : full.width();
        const qint64 height = useAvailable ? screens[i].available.height() : full.height();
        if (full.left() <= x && x <= full.left() + width && full.top() <= y && y <= full.top() + height)
            return i;
    }
    return -1;
}

int FindBestScreen(const QRect &windowContent, const QList<ScreenInfo> &screens)
{
    // For an empty list the 0 is no valid index, so a caller that indexes with it must check
    // first.
    if (screens.size() <= 1)
        return 0;
    int best = 0;
    qint64 bestOverlap = 0;
    const qint64 winLeft = windowContent.left();
    const qint64 winRight = winLeft + windowContent.width();
    const qint64 winTop = windowContent.top();
    // Counting down with a strict comparison below lets the higher index keep a tie.
    for (int n = int(screens.size()) - 1; n >= 0; --n) {
        const QRect &s = screens[n].bounds;
        if (winTop < s.top() || winTop >= qint64(s.top()) + s.height())
            continue;
        // Negative when window and screen lie apart, which cannot beat the starting 0.
        const qint64 overlap =
            std::min(qint64(s.left()) + s.width(), winRight) - std::max<qint64>(s.left(), winLeft);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = n;
        }
    }
    return best;
}

} // namespace ScreenGeometry
