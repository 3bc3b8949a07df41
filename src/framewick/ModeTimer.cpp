/*
 * Builds repetition out of engine starts: the setters all go through rearm(), which starts or
 * stops the engine, and fired() starts it again in mode 2.
 */
#include "framewick/ModeTimer.h"

#include <algorithm>

namespace fw {

ModeTimer::ModeTimer(std::unique_ptr<TimerEngine> engine, std::function<void()> action)
    : mEngine(std::move(engine)), mAction(std::move(action))
{
}

void ModeTimer::setPeriod(int milliseconds)
{
    mPeriod = std::max(milliseconds, 0);
    rearm();
}

void ModeTimer::setRunMode(int mode)
{
    mRunMode = std::clamp(mode, 0, 2);
    rearm();
}

void ModeTimer::setEnabled(bool enabled)
{
    mEnabled = enabled;
    rearm();
}

void ModeTimer::rearm()
{
    if (running())
        mEngine->start(mPeriod, [this] { fired(); });
    else
        mEngine->stop();
}

void ModeTimer::fired()
{
    if (!running())
        return;
    // Re-armed before the action, so a handler that sets mode 0 or disables the timer has the last
    // word.
    if (mRunMode == 2)
        mEngine->start(mPeriod, [this] { fired(); });
    if (mAction)
        mAction();
}

} // namespace fw
