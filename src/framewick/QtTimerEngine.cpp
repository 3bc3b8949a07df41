/*
 * Holds one callback and one QTimer, so a second start() replaces both the waiting callback and
 * the time left.
 */
#include "framewick/QtTimerEngine.h"

namespace fw {

QtTimerEngine::QtTimerEngine()
{
    mTimer.setSingleShot(true);
    QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this] {
        if (mFire)
            mFire();
    });
}

void QtTimerEngine::start(int milliseconds, std::function<void()> fire)
{
    mFire = std::move(fire);
    mTimer.start(milliseconds);
}

void QtTimerEngine::stop()
{
    mTimer.stop();
}

} // namespace fw
