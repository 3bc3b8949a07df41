#pragma once
// The application-wide mouse cursor: one override cursor for the whole program, changed in
// place, so that the shape does not depend on which window the pointer is over and overrides
// never pile up.

#include <Qt>

namespace AppCursor {

// Sets the application-wide cursor. Does nothing without a GUI application.
void set(Qt::CursorShape shape);

// The shape set last; Qt::ArrowCursor when none was set.
[[nodiscard]] Qt::CursorShape current();

} // namespace AppCursor
