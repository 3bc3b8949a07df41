#include "framewick/QtTimerEngine.h"

QtTimerEngine::QtTimerEngine()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (m_fire)
            m_fire();
    });
}

void QtTimerEngine::start(int milliseconds, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(milliseconds);
}

void QtTimerEngine::stop()
{
    m_timer.stop();
}
