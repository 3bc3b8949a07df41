#pragma once
// Ends the process at once with the code given: standard error is flushed first (the report
// lines written there must not be lost), then std::_Exit runs no destructors and no atexit
// handlers, which may be what failed.

namespace CrashExit {

[[noreturn]] void exitProcess(int code);

} // namespace CrashExit
