#pragma once
// The bug reporter as App sees it: init() and UnhandledException() go to BugReporter's crash
// entry points, with the environment handed in here.

#include "app/BugReporterHost.h"
#include "bugreport/BugReporterEnvironment.h"

class BugReporterCrashHandler final : public BugReporterHost {
public:
    explicit BugReporterCrashHandler(BugReporterEnvironment environment);
    void init() override;
    bool UnhandledException(const CaughtException &exception) override;
};
