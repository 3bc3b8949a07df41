/*
 * Keeps up to a set number of processes running in one thread through a local event loop. Each
 * process that ends stores its result and starts the next job, and the last one to end quits the
 * loop.
 */
#include "Preprocessor.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <vector>

namespace Preprocessor {

namespace {

// The jobs and their results while they run; next() starts the next job, if any is left.
struct Runs {
    Runs(const QList<Job> &toRun, int limitMs) : jobs(toRun), timeoutMs(limitMs), results(toRun.size()) {}

    const QList<Job> &jobs;
    const int timeoutMs;
    QEventLoop loop;
    QList<Result> results;
    // Jobs start in list order, so a process has the index of its job. The pointers keep each
    // process at its address when the vector grows.
    std::vector<std::unique_ptr<QProcess>> processes;
    qsizetype started = 0;
    qsizetype finished = 0;

    void next();
    void done(qsizetype index);
};

void Runs::next()
{
    if (started == jobs.size())
        return;
    const qsizetype index = started++;
    const Job &job = jobs[index];
    QProcess *process = processes.emplace_back(std::make_unique<QProcess>()).get();
    process->setWorkingDirectory(job.directory);
    QObject::connect(process, &QProcess::finished, process, [this, index] { done(index); });
    // A program that does not start ends without finished().
    QObject::connect(process, &QProcess::errorOccurred, process, [this, index](QProcess::ProcessError error) {
        // Other errors are left out here: a crash also emits finished(), and counting the job
        // twice would end the loop too early.
        if (error == QProcess::FailedToStart)
            done(index);
    });
    // The process is the timer's context, so the timer dies with it. After a normal end the kill
    // finds nothing running.
    QTimer::singleShot(timeoutMs, process, [process] { process->kill(); });
    process->start(job.command.first(), job.command.mid(1));
}

void Runs::done(qsizetype index)
{
    QProcess &process = *processes[index];
    Result &result = results[index];
    result.output = process.readAllStandardOutput();
    result.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // UnknownError is what QProcess reports when no error occurred.
    result.ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                 process.error() == QProcess::UnknownError;
    if (process.error() == QProcess::FailedToStart)
        result.errors =
            QStringLiteral("%1 does not start: %2").arg(jobs[index].command.first(), process.errorString());
    else if (process.exitStatus() != QProcess::NormalExit)
        result.errors = QStringLiteral("stopped after %1 s").arg(timeoutMs / 1000);
    if (++finished == jobs.size())
        loop.quit();
    // Refills the free slot: with 5 jobs and 2 slots, the first to end starts job 2, counted from
    // 0.
    next();
}

} // namespace

// <parallel> must be at least 1 when there are jobs; with none started, nothing would quit the
// loop.
QList<Result> runSideBySide(const QList<Job> &jobs, int parallel, int timeoutMs)
{
    if (jobs.isEmpty())
        return {};
    Runs runs(jobs, timeoutMs);
    runs.processes.reserve(jobs.size());
    for (int i = 0; i < parallel; ++i)
        runs.next();
    // A quit before exec() has no effect, so entering the loop with all jobs finished would wait
    // forever.
    if (runs.finished < jobs.size()) // a job may end within start()
        runs.loop.exec();
    return runs.results;
}

} // namespace Preprocessor
