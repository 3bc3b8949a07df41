#pragma once
// Multi-screen arithmetic over a list of screens (index 0 is the primary screen). Pure
// functions, so they are the same for the live screen list and for a list a test makes up;
// VorloCoreGUI and WindowExtensions feed them the live list.

#include "core/ScreenInfo.h"
#include "core/ScreenLayout.h"

#include <QList>
#include <QRect>

namespace ScreenGeometry {

// The box around every full screen rectangle and the origin.
ScreenLayout GetDesktopBounds(const QList<ScreenInfo> &screens);

// Index of the first screen whose rectangle holds (x, y), both edges inclusive (so a point on
// the border of two screens belongs to the lower index); -1 when none does. With useAvailable
// the rectangle is the screen's left and top with its available width and height.
int WhatScreen(const QList<ScreenInfo> &screens, int x, int y, bool useAvailable);

// The screen a window mostly lies on, by its content rectangle: among the screens whose
// vertical span [top, top + height) holds the window's top edge, the one with the largest
// horizontal overlap; a tie goes to the higher index; 0 when no screen qualifies or there is
// at most one screen.
int FindBestScreen(const QRect &windowContent, const QList<ScreenInfo> &screens);

} // namespace ScreenGeometry
