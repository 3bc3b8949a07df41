/*
 * Keeps nothing itself: the constructor moves the services on to BugReporter, and the two
 * overrides forward to its static functions.
 */
#include "bugreport/BugReporterCrashSeam.h"

#include "bugreport/BugReporter.h"

BugReporterCrashSeam::BugReporterCrashSeam(BugReporterServices services)
{
    BugReporter::setServices(std::move(services));
}

void BugReporterCrashSeam::init()
{
    BugReporter::init();
}

bool BugReporterCrashSeam::UnhandledException(const CaughtException &exception)
{
    return BugReporter::UnhandledException(exception);
}
