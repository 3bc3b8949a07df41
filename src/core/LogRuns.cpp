#include "core/LogRuns.h"

#include "core/VorloCore.h"

LogRuns::LogRuns(int kinds, qint64 intervalMs, Clock clock, std::function<QString()> source)
    : mIntervalMs(intervalMs), mClock(std::move(clock)), mSource(std::move(source)),
      mRuns(static_cast<std::size_t>(qMax(kinds, 0)))
{
}

LogRuns::~LogRuns()
{
    // The clock's owner may be gone already: the last time read stands for now.
    for (Run &run : mRuns)
        settle(run, mLastNow, true);
}

qint64 LogRuns::now()
{
    mLastNow = mClock();
    return mLastNow;
}

void LogRuns::settle()
{
    const qint64 at = now();
    for (Run &run : mRuns)
        settle(run, at, false);
}

bool LogRuns::counted(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(mRuns.size()))
        return false; // a kind outside the table is logged as it comes
    Run &run = mRuns[static_cast<std::size_t>(kind)];
    settle(run, now(), false);
    if (run.since < 0)
        return false;
    ++run.count;
    return true;
}

void LogRuns::start(int kind, int level, const QString &line)
{
    VorloCore::Log(level, line);
    if (kind < 0 || kind >= static_cast<int>(mRuns.size()))
        return;
    const QString head = line.size() > kHeadLength ? line.left(kHeadLength) + QChar(0x2026) : line;
    const QString source = mSource ? mSource() : QString();
    mRuns[static_cast<std::size_t>(kind)] =
        Run{now(), 0, level, source.isEmpty() ? QString() : source + QStringLiteral(": "), head};
}

void LogRuns::settle(Run &run, qint64 now, bool final)
{
    if (run.since < 0 || (!final && now - run.since < mIntervalMs))
        return;
    if (run.count == 0) {
        run.since = -1; // a whole interval with none: the run has ended
        return;
    }
    const qint64 seconds = qMax<qint64>(1, (now - run.since + 500) / 1000);
    VorloCore::Log(run.level, run.source + QString::number(run.count) + QStringLiteral(" more like \"") +
                                  run.head + QStringLiteral("\" in ") + QString::number(seconds) +
                                  QStringLiteral(" s"));
    run.since = now;
    run.count = 0;
}
