#pragma once
// GUI conveniences of the core module: a toolbar item by name, whether the application is
// active, and the live screen list fed to the pure screen arithmetic of ScreenGeometry.

#include "core/ScreenInfo.h"
#include "core/ScreenLayout.h"

#include <QList>
#include <QString>

class QAction;
class QToolBar;

namespace VorloCoreGUI {

using ScreenLayout = ::ScreenLayout;

// False at start; the application's and the main window's activate events set it, the
// application's deactivate event clears it. Read on the GUI thread only.
extern bool appIsActive;
bool IsAppActive();

// The toolbar's first item whose object name equals name without regard to letter case; null
// when there is none or when that first match is a separator.
QAction *FindToolItem(const QToolBar *toolbar, const QString &name);

// Every screen, asked afresh on each call: index 0 is the primary screen, then the others in
// the platform's order. Empty when there is no GUI application.
QList<ScreenInfo> currentScreens();

// The same screens in output-screen order (OutputScreens): the list the output screen's number
// counts in, alike in both programs.
QList<ScreenInfo> outputScreens();

// The box around every screen and the origin, for the live screens.
ScreenLayout GetDesktopBounds();

// The live screen that holds the desktop point (x, y), or -1 (see ScreenGeometry::WhatScreen).
int WhatScreen(int x, int y, bool useAvailable = false);

} // namespace VorloCoreGUI
