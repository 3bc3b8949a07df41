#pragma once
// A moment on the control server's clock at which an action runs once, unless the moment is
// cleared first. Neither a later moment nor a clear restarts the timer: the timer fires no later
// than the moment in force, and when it fires before it (the moment moved on, or a coarse timer)
// it waits again for the rest. So a deadline pushed back on every byte received costs nothing per
// byte.

#include "framewick/http/HTTPClock.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace fw {

class Deadline {
public:
    // expired runs on the event loop, once per moment reached; it may destroy the deadline.
    Deadline(HTTPClock &clock, std::function<void()> expired);
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    // The action runs at moment (on the clock's time; one already past runs on the next turn).
    void set(qint64 moment);
    // Nothing runs until the next set().
    void clear();
    [[nodiscard]] bool isSet() const { return mMoment.has_value(); }

private:
    void arm(qint64 moment);
    void fire();

    HTTPClock &mClock;
    std::unique_ptr<TimerEngine> mTimer;
    std::function<void()> mExpired;
    std::optional<qint64> mMoment;   // the moment in force
    std::optional<qint64> mTimerDue; // when the timer fires, while it runs
};

} // namespace fw
