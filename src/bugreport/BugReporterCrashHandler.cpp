/*
 * Construction moves the environment into BugReporter's one process-wide copy, replacing what an
 * earlier object set; the other two calls only forward.
 */
#include "bugreport/BugReporterCrashHandler.h"

#include "bugreport/BugReporter.h"

BugReporterCrashHandler::BugReporterCrashHandler(BugReporterEnvironment environment)
{
    BugReporter::setEnvironment(std::move(environment));
}

void BugReporterCrashHandler::init()
{
    BugReporter::init();
}

bool BugReporterCrashHandler::UnhandledException(const CaughtException &exception)
{
    return BugReporter::UnhandledException(exception);
}
