#pragma once
// One screen of the desktop as the geometry helpers see it. Coordinates are desktop points:
// the primary screen's top-left corner is (0, 0), screens left of or above it are negative.

#include <QRect>
#include <QtGlobal>

struct ScreenInfo {
    QRect bounds;            // the full screen: Left, Top, Width, Height
    QRect available;         // without the system's task bars: AvailableTop, AvailableHeight, ...
    qreal scaleFactor = 1.0; // physical pixels per point
};
