#pragma once
// A timer clock that moves only when the test advances it.

#include "framewick/TimerEngine.h"

#include <QtGlobal>

namespace FramewickTest {

class ManualTimerEngine : public TimerEngine {
public:
    void start(int milliseconds, std::function<void()> fire) override
    {
        m_due = m_now + milliseconds;
        m_fire = std::move(fire);
        m_armed = true;
    }
    void stop() override { m_armed = false; }

    // Moves the clock on; a due timer fires once on the way.
    void advance(qint64 milliseconds)
    {
        m_now += milliseconds;
        if (m_armed && m_now >= m_due) {
            m_armed = false;
            auto fire = m_fire;
            fire();
        }
    }
    bool armed() const { return m_armed; }

private:
    qint64 m_now = 0;
    qint64 m_due = 0;
    bool m_armed = false;
    std::function<void()> m_fire;
};

} // namespace FramewickTest
