#pragma once
// A clock for the HTTP control server that moves only when the test advances it: every timer
// made from it shares its time, and each due timer fires in time order, at its own due time.

#include "framewick/http/HTTPClock.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace FramewickTest {

class ManualHTTPClock final : public fw::HTTPClock {
public:
    qint64 now() const override { return mNow; }
    std::unique_ptr<fw::TimerEngine> createTimer() override { return std::make_unique<Timer>(*this); }

    // Moves the clock on by ms; a timer due on the way (or exactly at the end) fires at its due
    // time. A firing timer may start, stop or destroy timers.
    void advance(qint64 ms)
    {
        const qint64 end = mNow + ms;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : mTimers) {
                if (t->armed && t->due <= end && (!next || t->due < next->due))
                    next = t;
            }
            if (!next)
                break;
            mNow = std::max(mNow, next->due);
            next->armed = false;
            auto fire = next->fire; // the timer may be destroyed by its own action
            fire();
        }
        mNow = end;
    }

private:
    struct Timer final : fw::TimerEngine {
        explicit Timer(ManualHTTPClock &c) : clock(c) { clock.mTimers.push_back(this); }
        ~Timer() override { std::erase(clock.mTimers, this); }
        void start(int milliseconds, std::function<void()> action) override
        {
            due = clock.mNow + milliseconds;
            fire = std::move(action);
            armed = true;
        }
        void stop() override { armed = false; }

        ManualHTTPClock &clock;
        qint64 due = 0;
        bool armed = false;
        std::function<void()> fire;
    };

    std::vector<Timer *> mTimers;
    qint64 mNow = 0;
};

} // namespace FramewickTest
