#pragma once
// The box that holds every screen and the desktop origin, as the display selector draws it.

#include <QtGlobal>

struct ScreenLayout {
    qint64 totalWidth = 0;  // |smallest left edge| + largest right edge
    qint64 totalHeight = 0; // |smallest top edge| + largest bottom edge
    qint64 shiftX = 0;      // add to a desktop x so that the box starts at 0
    qint64 shiftY = 0;      // add to a desktop y so that the box starts at 0

    friend bool operator==(const ScreenLayout &, const ScreenLayout &) = default;
};
