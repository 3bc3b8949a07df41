#pragma once
// What App needs of the bug reporter: crash handling. The bug reporter implements it; App's
// defaults hold the one used when none is given (it logs the exception and ends the process).
#include "platform/crash/CaughtException.h"

class BugReporterHost {
public:
    virtual ~BugReporterHost() = default;
    // Reserves the memory a report needs and installs the crash hooks; once, at start-up.
    virtual void init() = 0;
    // An exception no handler caught. On the GUI thread: the report, then the process ends with
    // code 1 (false only when it did not end). Off it: handed to the GUI thread, true at once.
    virtual bool UnhandledException(const CaughtException &exception) = 0;
};
