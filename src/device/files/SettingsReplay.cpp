/*
 * Judges a replay's progress by comparing the queue's length and the unit's running time-out count
 * with those of the call before.
 */
#include "device/files/SettingsReplay.h"

#include <algorithm>

void SettingsReplay::start(qsizetype changes, qint64 timeOuts)
{
    mState = State::Running;
    mTotal = changes;
    mSent = 0;
    mTimeOuts = timeOuts;
    mSilent = 0;
}

SettingsReplay::State SettingsReplay::next(qsizetype waiting, qint64 timeOuts)
{
    if (mState != State::Running)
        return mState;
    const qsizetype sent = std::clamp<qsizetype>(mTotal - waiting, 0, mTotal);
    // Time-outs are tested first because a timed-out change counts as sent too; after a start at
    // 3, counts of 4, 5 and 6 stop the replay.
    if (timeOuts > mTimeOuts)
        mSilent += static_cast<int>(std::min<qint64>(timeOuts - mTimeOuts, kSilentInARow));
    else if (sent > mSent)
        mSilent = 0;
    mTimeOuts = timeOuts;
    mSent = sent;
    if (mSilent >= kSilentInARow)
        mState = State::Stopped;
    else if (waiting <= 1) { // the last change goes out now: what the unit makes of it is polled
        mState = State::Ended;
        mSent = mTotal;
    }
    return mState;
}
