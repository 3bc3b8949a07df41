#pragma once
// A window's timer as the control window uses it: a period in milliseconds, a run mode (0 off,
// 1 fires once, 2 fires repeatedly) and an enabled flag. It runs while it is enabled and its
// mode is not 0; setting any of the three restarts the count. Firing once sets nothing by
// itself: the handler decides (the hold timer sets its mode back to 0).

#include "framewick/TimerEngine.h"

#include <functional>
#include <memory>

namespace fw {

class ModeTimer {
public:
    // Takes the engine (the clock); the action runs on each firing.
    ModeTimer(std::unique_ptr<TimerEngine> engine, std::function<void()> action);

    void setPeriod(int milliseconds);
    void setRunMode(int mode);
    void setEnabled(bool enabled);
    [[nodiscard]] int Period() const { return mPeriod; }
    [[nodiscard]] int RunMode() const { return mRunMode; }
    [[nodiscard]] bool Enabled() const { return mEnabled; }
    // Whether the engine is armed now.
    [[nodiscard]] bool running() const { return mEnabled && mRunMode != 0; }

private:
    void rearm();
    void fired();

    std::unique_ptr<TimerEngine> mEngine;
    std::function<void()> mAction;
    int mPeriod = 1000;
    int mRunMode = 0;
    bool mEnabled = true;
};

} // namespace fw
