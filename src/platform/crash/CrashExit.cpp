/*
 * Flushes stdout too, since std::_Exit may drop buffered text.
 */
#include "platform/crash/CrashExit.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void CrashExit::exitProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
