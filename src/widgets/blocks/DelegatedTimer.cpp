#include "widgets/blocks/DelegatedTimer.h"

DelegatedTimer::DelegatedTimer(QObject *parent, const Blocks::BlockEnvironment &blocks)
    : QObject(parent), mTimer(blocks.timers->createTimer())
{
    mTimer->onTimeout = [this] { Event_Action(); };
}

DelegatedTimer::~DelegatedTimer() = default;

void DelegatedTimer::Constructor(TimerActionDelegate action, int mode, int period, const QVariant &tag)
{
    TimerAction = std::move(action);
    mMode = mode;
    mPeriod = period;
    Tag = tag;
    applyMode();
}

void DelegatedTimer::Shutdown()
{
    setMode(0);
    TimerAction = nullptr;
}

void DelegatedTimer::setMode(int mode)
{
    mMode = mode;
    applyMode();
}

void DelegatedTimer::setPeriod(int period)
{
    mPeriod = period;
    if (mTimer->isActive())
        applyMode();
}

void DelegatedTimer::applyMode()
{
    if (mMode == 1 || mMode == 2) {
        // A period below 1 ms would spin the event loop; the shortest tick is 1 ms.
        mTimer->start(qMax(1, mPeriod), mMode == 1);
    } else {
        mTimer->stop();
    }
}

void DelegatedTimer::Event_Action()
{
    // A single-shot tick turns the timer off before the callback, so the callback sees mode 0
    // and may re-arm it.
    if (mMode == 1)
        mMode = 0;
    if (!TimerAction) {
        emit Action();
        return;
    }
    // The callback may shut the timer down (dropping TimerAction) while it runs: call a copy.
    TimerActionDelegate action = TimerAction;
    action(*this);
}
