/*
 * Starts a tool, drains its merged output in short waits until it ends or its time runs out, and
 * returns the outcome with what was captured.
 */
#include "firmware/ToolRunner.h"

#include <QElapsedTimer>
#include <QProcess>

ToolRun QProcessToolRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolRun result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    process.start(program, arguments, QIODevice::ReadOnly);
    // The start has a limit of its own, at most 10 s, and the clock for timeoutMs begins only
    // after it.
    if (!process.waitForStarted(std::min(timeoutMs, 10000))) {
        result.outcome = ToolRun::Outcome::NotStarted;
        return result;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // Read as the tool writes, so a talkative tool never stalls on a full pipe; keep the first
    // kMaxOutput bytes.
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (left <= 0)
            break;
        process.waitForFinished(static_cast<int>(std::min<qint64>(left, 100)));
        // Read even when the output is full, so the pipe keeps emptying; the excess is dropped.
        const QByteArray chunk = process.readAll();
        if (result.output.size() < kMaxOutput)
            result.output += chunk.left(kMaxOutput - result.output.size());
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        result.outcome = ToolRun::Outcome::TimedOut;
        return result;
    }
    // Catches the output of a tool that is already over when the loop is first tested.
    const QByteArray rest = process.readAll();
    if (result.output.size() < kMaxOutput)
        result.output += rest.left(kMaxOutput - result.output.size());
    result.outcome = ToolRun::Outcome::Finished;
    // A crash is reported as -3, so it cannot pass for exit code 0.
    result.exitCode = process.exitStatus() == QProcess::CrashExit ? -3 : process.exitCode();
    return result;
}
