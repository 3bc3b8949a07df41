#pragma once
// The real program started on a fresh account with one file as its document, on the X server the
// test runs on, watched until its main window is shown: what a test of a file that the shell or
// the desktop hands the program needs.

#include "support/ProcStatus.h"
#include "support/ProgramRuns.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

namespace GlintarTest {

// Whether a window named "Glintar Control" is shown on the X server (xdotool).
inline bool glintarMainWindowShown()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Glintar Control$")});
    return search.waitForFinished(10000) && search.exitStatus() == QProcess::NormalExit &&
           search.exitCode() == 0;
}

struct ProgramStart {
    bool windowShown = false;
    bool logged = false;       // logLine came on standard error (or none was asked for)
    bool stillRunning = false; // when the wait ended
    qint64 peakMemory = -1;    // resident high-water mark, -1 when never read
    QByteArray log;
};

// Starts program in a PID namespace of its own on a fresh account with file as its one document,
// and waits at most waitMs for its main window and, when logLine is given, that line on its
// standard error. It is stopped once more than memoryCap is resident, and killed at the end.
inline ProgramStart startWithFile(const QString &program, const QString &file, const QByteArray &logLine,
                                  qint64 memoryCap, int waitMs)
{
    ProgramStart start;
    QTemporaryDir home;
    QProcessEnvironment env = freshAccountEnvironment(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess running;
    running.setProcessEnvironment(env);
    startInOwnPidNamespace(running, program, {file});
    if (!running.waitForStarted(10000))
        return start;
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired() && running.state() == QProcess::Running) {
        running.waitForReadyRead(100); // a poll of the child that does not busy-wait
        start.log += running.readAllStandardError();
        start.peakMemory = std::max(start.peakMemory, statusBytes(namespacedPid(running), "VmHWM"));
        if (start.peakMemory > memoryCap)
            break;
        start.logged = logLine.isEmpty() || start.log.contains(logLine);
        start.windowShown = start.windowShown || glintarMainWindowShown();
        if (start.windowShown && start.logged)
            break;
    }
    start.stillRunning = running.state() == QProcess::Running;
    start.peakMemory = std::max(start.peakMemory, statusBytes(namespacedPid(running), "VmHWM"));
    running.kill();
    running.waitForFinished(5000);
    return start;
}

} // namespace GlintarTest
