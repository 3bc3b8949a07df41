#pragma once
// The bug reporter as App sees it: init() and UnhandledException() go to BugReporter's crash
// entry points, with the services handed in here.

#include "app/AppSeams.h"
#include "bugreport/BugReporterServices.h"

class BugReporterCrashSeam final : public BugReporterSeam {
public:
    explicit BugReporterCrashSeam(BugReporterServices services);
    void init() override;
    bool UnhandledException(const CaughtException &exception) override;
};
