#pragma once
// How far a settings replay into a unit has come, and whether the unit still answers it. The
// replay states tell it of each change's end (answered, or timed out) before the next goes out;
// a run of time-outs means the unit no longer answers, and the replay is to end there rather than
// time out once for every change left.

#include <QtGlobal>

class SettingsReplay {
public:
    enum class State {
        Idle,    // no replay since the program started
        Running, // changes are going out
        Ended,   // the last change went out
        Stopped, // the unit stopped answering; the changes left were dropped
    };
    // Time-outs in a row that end a replay.
    static constexpr int kSilentInARow = 3;

    // A replay of the changes waiting now; timeOuts is the unit's count of time-outs so far.
    void start(qsizetype changes, qint64 timeOuts);
    // Before the next change goes out, with the changes still waiting and the unit's count of
    // time-outs: the state after. A replay that is not running stays as it is.
    State next(qsizetype waiting, qint64 timeOuts);

    [[nodiscard]] State state() const { return mState; }
    // Changes gone out of the replay's, answered or not, and all of them.
    [[nodiscard]] qsizetype sent() const { return mSent; }
    [[nodiscard]] qsizetype total() const { return mTotal; }

private:
    State mState = State::Idle;
    qsizetype mTotal = 0;
    qsizetype mSent = 0;
    qint64 mTimeOuts = 0;
    int mSilent = 0;
};
