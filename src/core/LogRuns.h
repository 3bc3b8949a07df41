#pragma once
// Lines that an outside source can repeat without bound (a unit's noise on its link) logged
// within a bound, per kind: the first line of a run as it comes, then only a count, logged once
// per interval for as long as lines of the kind keep coming ("Unit 1: 812 more like "Bad
// Packet: 0519…" in 10 s"). An interval with none ends the run; the next line starts one. The
// text of a counted line is never made, so a flood costs a count, not a string a line.

#include <QString>
#include <functional>
#include <vector>

class LogRuns {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // kinds: the kinds are 0..kinds-1. source: what the count lines name, asked as a run starts.
    LogRuns(int kinds, qint64 intervalMs, Clock clock, std::function<QString()> source = {});
    // Logs the counts of the runs still open, without asking the clock (its owner may be gone).
    ~LogRuns();
    LogRuns(const LogRuns &) = delete;
    LogRuns &operator=(const LogRuns &) = delete;

    // One line of the kind at the level: line() is called, and its text logged, only when it
    // starts a run; otherwise it is counted.
    template <class Line> void add(int kind, int level, const Line &line)
    {
        if (!counted(kind))
            start(kind, level, line());
    }
    // Logs the count of every run whose interval has passed; a run with none in it ends.
    void settle();

    static constexpr qsizetype kHeadLength = 80; // of the first line, in a count line

private:
    struct Run {
        qint64 since = -1; // start of the run's current interval; -1: no run
        qint64 count = 0;  // lines in that interval, the run's first one not counted
        int level = 0;
        QString source; // "Unit 1: ", or empty
        QString head;   // the first line, cut to kHeadLength
    };
    [[nodiscard]] qint64 now();
    [[nodiscard]] bool counted(int kind);
    void start(int kind, int level, const QString &line);
    void settle(Run &run, qint64 now, bool final);

    qint64 mIntervalMs;
    Clock mClock;
    std::function<QString()> mSource;
    std::vector<Run> mRuns;
    qint64 mLastNow = 0;
};
