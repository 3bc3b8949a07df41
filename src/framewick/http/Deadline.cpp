#include "framewick/http/Deadline.h"

#include <algorithm>
#include <limits>

namespace fw {

Deadline::Deadline(HTTPClock &clock, std::function<void()> expired)
    : mClock(clock), mTimer(clock.createTimer()), mExpired(std::move(expired))
{
}

void Deadline::set(qint64 moment)
{
    mMoment = moment;
    // A timer due by then looks again when it fires; only an earlier moment restarts it.
    if (!mTimerDue || *mTimerDue > moment)
        arm(moment);
}

void Deadline::clear()
{
    // A running timer is left to fire and find nothing: a deadline cleared and set again with
    // every answer restarts no timer.
    mMoment.reset();
}

void Deadline::arm(qint64 moment)
{
    mTimerDue = moment;
    const qint64 in = std::clamp<qint64>(moment - mClock.now(), 0, std::numeric_limits<int>::max());
    mTimer->start(static_cast<int>(in), [this] { fire(); });
}

void Deadline::fire()
{
    mTimerDue.reset();
    if (!mMoment)
        return;
    // Also a timer that fired a little early (a coarse timer may) waits for the rest.
    if (*mMoment > mClock.now()) {
        arm(*mMoment);
        return;
    }
    mMoment.reset();
    const std::function<void()> expired = mExpired; // the action may destroy this deadline
    expired();
}

} // namespace fw
