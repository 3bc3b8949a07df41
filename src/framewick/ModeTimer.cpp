#include "framewick/ModeTimer.h"

#include <algorithm>

ModeTimer::ModeTimer(std::unique_ptr<TimerEngine> engine, std::function<void()> action)
    : m_engine(std::move(engine)), m_action(std::move(action))
{
}

void ModeTimer::setPeriod(int milliseconds)
{
    m_period = std::max(milliseconds, 0);
    rearm();
}

void ModeTimer::setRunMode(int mode)
{
    m_runMode = std::clamp(mode, 0, 2);
    rearm();
}

void ModeTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    rearm();
}

void ModeTimer::rearm()
{
    if (running())
        m_engine->start(m_period, [this] { fired(); });
    else
        m_engine->stop();
}

void ModeTimer::fired()
{
    if (!running())
        return;
    if (m_runMode == 2)
        m_engine->start(m_period, [this] { fired(); });
    if (m_action)
        m_action();
}
