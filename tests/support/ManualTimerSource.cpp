/*
 * Runs timers on a clock that moves only when told to. A timer enters itself in its source's list
 * when made, and arming it turns its interval into a due time on that shared clock. advance() then
 * picks the earliest due timer, sets the clock to its due time and calls its handler, until none
 * is left up to the target.
 */
#include "support/ManualTimerSource.h"

#include <algorithm>
#include <limits>

namespace Blocks {

class ManualTimerSource::Timer final : public BlockTimer {
public:
    explicit Timer(ManualTimerSource *source) : mSource(source) { mSource->mTimers.push_back(this); }
    ~Timer() override
    {
        if (mSource) {
            auto &list = mSource->mTimers;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    void start(int intervalMs, bool singleShot) override
    {
        mInterval = qMax(0, intervalMs);
        mSingleShot = singleShot;
        arm();
    }
    void stop() override { mActive = false; }
    bool isActive() const override { return mActive; }
    int interval() const override { return mInterval; }
    void setInterval(int intervalMs) override
    {
        mInterval = qMax(0, intervalMs);
        // A running timer waits the whole new interval from now; a stopped one stays stopped.
        if (mActive)
            arm();
    }

    void arm()
    {
        mActive = true;
        mDue = mSource->mNow + mInterval;
        // Rearming takes a new number, so a restarted timer goes behind others due at the same
        // moment.
        mOrder = ++mSource->mSequence;
    }

    ManualTimerSource *mSource;
    int mInterval = 0;
    bool mSingleShot = false;
    bool mActive = false;
    qint64 mDue = 0;
    quint64 mOrder = 0;
};

ManualTimerSource::ManualTimerSource() = default;

ManualTimerSource::~ManualTimerSource()
{
    // Timers that outlive the source go quiet instead of touching a freed list.
    for (Timer *t : mTimers) {
        t->mSource = nullptr;
        t->mActive = false;
    }
}

std::unique_ptr<BlockTimer> ManualTimerSource::createTimer()
{
    return std::make_unique<Timer>(this);
}

int ManualTimerSource::activeCount() const
{
    return int(std::count_if(mTimers.begin(), mTimers.end(), [](const Timer *t) { return t->mActive; }));
}

void ManualTimerSource::advance(qint64 ms)
{
    const qint64 target = mNow + qMax<qint64>(0, ms);
    // A zero-period repeating timer would fire forever within one instant; cap the work.
    int guard = 1000000;
    while (guard-- > 0) {
        Timer *next = nullptr;
        // Searched afresh on each pass, since the last handler may have added, removed or rearmed
        // timers.
        for (Timer *t : mTimers) {
            if (!t->mActive || t->mDue > target)
                continue;
            if (!next || t->mDue < next->mDue || (t->mDue == next->mDue && t->mOrder < next->mOrder))
                next = t;
        }
        if (!next)
            break;
        mNow = next->mDue;
        // Updated before the handler runs, so that a stop() or start() made in it has the last
        // word.
        if (next->mSingleShot) {
            next->mActive = false;
        } else {
            // With interval 40 started at 0, advance(100) fires at 40 and 80 and leaves 120 due.
            next->mDue = mNow + qMax(1, next->mInterval);
            next->mOrder = ++mSequence;
        }
        // The handler may destroy the timer; nothing of it is touched after this call.
        auto handler = next->onTimeout;
        if (handler)
            handler();
    }
    mNow = target;
}

} // namespace Blocks
