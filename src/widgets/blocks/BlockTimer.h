#pragma once
// The timers of the widget building blocks, behind a small seam: the program runs them on
// QTimer (GUI thread, on the event loop); tests hand a manual source to the widgets they make and
// advance its clock by hand, so event sequences replay exactly and nothing sleeps.

#include <functional>
#include <memory>

namespace Blocks {

// One timer. Starting a running timer restarts its period. onTimeout runs on the GUI thread;
// the handler may stop, restart or destroy the timer.
class BlockTimer {
public:
    virtual ~BlockTimer() = default;
    // Arms the timer: the first tick comes intervalMs after this call; singleShot stops it
    // after that tick, otherwise it ticks every intervalMs.
    virtual void start(int intervalMs, bool singleShot) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
    [[nodiscard]] virtual int interval() const = 0;
    // Changes the period; a running timer restarts its period from now.
    virtual void setInterval(int intervalMs) = 0;

    std::function<void()> onTimeout;
};

// Where timers come from (handed to the widgets in their BlockEnvironment).
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // A new, stopped timer. The caller owns it; it may outlive nothing but the source.
    [[nodiscard]] virtual std::unique_ptr<BlockTimer> createTimer() = 0;
};

// The program's source: QTimer with precise timing, on the thread that creates it.
class QtTimerSource : public TimerSource {
public:
    [[nodiscard]] std::unique_ptr<BlockTimer> createTimer() override;
};

} // namespace Blocks
