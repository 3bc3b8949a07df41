#pragma once
// What a window manager is told about a top-level window of fixed size that is moved and
// minimised but never maximised or shown full screen. The size limits already take the
// maximise action away; the full-screen mode goes only with the window's type: under X the
// window is declared a utility window (a small persistent tool bar), with "normal" after it for
// managers that do not know that type. On other platforms nothing needs to be said.

class QWidget;

namespace FixedWindowHints {

// Makes the window's native window now, when it has none yet, and declares its type before it
// is first mapped. Call after the window's flags are final: changing them later makes Qt write
// its own type again. Returns false when the platform has no such hint (not X); a failed X
// request shows only as the window manager keeping the full-screen action.
bool apply(QWidget *window);

} // namespace FixedWindowHints
