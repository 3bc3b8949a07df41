#pragma once
// One screen of the desktop as the geometry helpers see it. Coordinates are desktop points:
// the primary screen's top-left corner is (0, 0), screens left of or above it are negative.

#include <QRect>
#include <QString>
#include <QtGlobal>

struct ScreenInfo {
    QRect bounds;            // the full screen: Left, Top, Width, Height
    QRect available;         // without the system's task bars: AvailableTop, AvailableHeight, ...
    qreal scaleFactor = 1.0; // physical pixels per point
    QString name = {};       // the platform's name of the screen (an X monitor's, an output's)
    bool primary = false;    // the platform's primary screen in this process
};
