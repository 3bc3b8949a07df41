#pragma once
// SIGTERM by way of the event loop: the process still ends by SIGTERM, as by the default action,
// but first the application's thread runs what must be done before any end (what waits for the
// disk is written). The signal handler only wakes the event loop (through a pipe); a second
// SIGTERM before the loop got to the first ends the process at once.

#include <functional>

namespace TerminationSignal {

// Installs the handler, for the application object's thread, which must be the caller's.
// beforeEnd runs there once, then the process ends by SIGTERM (as process 1 of a PID namespace,
// where that is dropped, with 128 + SIGTERM). False, with SIGTERM left as it was, when no
// application object exists or the pipe cannot be made.
[[nodiscard]] bool endThroughTheEventLoop(std::function<void()> beforeEnd);

} // namespace TerminationSignal
