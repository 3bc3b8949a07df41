#pragma once
// A window's timer as the control window uses it: a period in milliseconds, a run mode (0 off,
// 1 fires once, 2 fires repeatedly) and an enabled flag. It runs while it is enabled and its
// mode is not 0; setting any of the three restarts the count. Firing once sets nothing by
// itself: the handler decides (the hold timer sets its mode back to 0).

#include "framewick/TimerEngine.h"

#include <functional>
#include <memory>

class ModeTimer {
public:
    // Takes the engine (the clock); the action runs on each firing.
    ModeTimer(std::unique_ptr<TimerEngine> engine, std::function<void()> action);

    void setPeriod(int milliseconds);
    void setRunMode(int mode);
    void setEnabled(bool enabled);
    [[nodiscard]] int Period() const { return m_period; }
    [[nodiscard]] int RunMode() const { return m_runMode; }
    [[nodiscard]] bool Enabled() const { return m_enabled; }
    // Whether the engine is armed now.
    [[nodiscard]] bool running() const { return m_enabled && m_runMode != 0; }

private:
    void rearm();
    void fired();

    std::unique_ptr<TimerEngine> m_engine;
    std::function<void()> m_action;
    int m_period = 1000;
    int m_runMode = 0;
    bool m_enabled = true;
};
