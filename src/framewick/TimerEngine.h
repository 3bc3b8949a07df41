#pragma once
// The clock under Framewick's timers, the control window's hold and the control page's deadlines:
// it fires a callback once, a given number of milliseconds after start(), on the event loop.
// Tests hand in a manual engine and advance it.

#include <functional>

namespace fw {

class TimerEngine {
public:
    virtual ~TimerEngine() = default;
    // Arms the engine; an earlier start() that has not fired is forgotten.
    virtual void start(int milliseconds, std::function<void()> fire) = 0;
    // Disarms the engine; nothing fires afterwards until the next start().
    virtual void stop() = 0;
};

} // namespace fw
