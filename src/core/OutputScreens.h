#pragma once
// The one numbering of the output screen that both programs share: the number Glintar Control's
// picker stores ("active-screen") and sends in the settings frame, and the number Framewick turns
// back into a screen. Each program asks its own platform for the screens, and two processes need
// not list them alike: one running since before a monitor was added keeps its old order and its
// old primary screen, one started after lists them afresh. Overlapping and mirrored monitors share
// their geometry, so a lookup by position cannot tell them apart either.
//
// So the number is a screen's place in the list sorted by the screen's name, which the platform
// gives every process alike; screens of the same name (none on X11, where monitor names are
// unique) keep the platform's order among themselves. Neither the primary screen nor the
// geometry takes part.

#include "core/ScreenInfo.h"

#include <QList>

namespace OutputScreens {

// The screens in output-screen order (see above); the input order matters only among screens
// of the same name. Pure.
[[nodiscard]] QList<ScreenInfo> arrange(QList<ScreenInfo> screens);

} // namespace OutputScreens
