#pragma once
// What a window manager is told about a top-level window's title-bar buttons beyond Qt's window
// flags. Qt writes the flags' buttons as Motif hints, but a manager may read those only to take
// the whole title bar away (openbox does): it then offers full screen to every ordinary window,
// maximise to every window whose size may change, and minimise to every window it manages.
// The size limits (setFixedSize) take maximise and resize away; the full-screen mode goes only
// with the window's type: under X the window is declared a utility window, with "normal" after
// it for managers that do not know that type, and taken out of its program's window group, so
// that the manager stacks it like an ordinary window rather than always above the program's
// others. On other platforms the flags say it all.

class QWidget;

namespace FrameHints {

// Declares a window that never goes full screen. Makes the window's native window now, when it
// has none yet, so that the type is set before it is first mapped. Call after the window's flags
// are final: changing them later makes Qt write its own type again. Returns false when the
// platform has no such hint (not X); a failed X request shows only as the window manager keeping
// the full-screen action.
bool withoutFullScreen(QWidget *window);

} // namespace FrameHints
