/*
 * Implements the system clock on Qt's elapsed timer, one instance shared by the whole program.
 */
#include "framewick/http/HTTPClock.h"

#include "framewick/QtTimerEngine.h"

#include <QElapsedTimer>

namespace fw {

namespace {

class SystemClock final : public HTTPClock {
public:
    // Milliseconds count from here; elapsed() on a timer never started is undefined.
    SystemClock() { mSince.start(); }
    qint64 now() const override { return mSince.elapsed(); }
    std::unique_ptr<TimerEngine> createTimer() override { return std::make_unique<QtTimerEngine>(); }

private:
    QElapsedTimer mSince;
};

} // namespace

HTTPClock &HTTPClock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace fw
