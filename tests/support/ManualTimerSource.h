#pragma once
// A hand-driven clock for the building blocks' timers: nothing ticks until advance() moves
// the clock, and then every due tick fires in time order, each at its own due time. Used to
// replay event sequences (a held arrow, a keyboard entry) deterministically: hand it to the
// widgets under test in their Blocks::BlockEnvironment.

#include "widgets/blocks/BlockTimer.h"

#include <QtGlobal>
#include <vector>

namespace Blocks {

class ManualTimerSource : public TimerSource {
public:
    ManualTimerSource();
    ~ManualTimerSource() override;
    ManualTimerSource(const ManualTimerSource &) = delete;
    ManualTimerSource &operator=(const ManualTimerSource &) = delete;

    [[nodiscard]] std::unique_ptr<BlockTimer> createTimer() override;

    // Milliseconds since the source was made.
    [[nodiscard]] qint64 now() const { return mNow; }
    // Moves the clock forward by ms, firing every tick that falls due on the way (a tick due
    // exactly at the new time fires too). Handlers may start, stop or destroy timers.
    void advance(qint64 ms);
    // Number of timers that are running now.
    [[nodiscard]] int activeCount() const;

private:
    class Timer;
    friend class Timer;
    std::vector<Timer *> mTimers;
    qint64 mNow = 0;
    quint64 mSequence = 0; // breaks ties between timers due at the same moment: armed first fires first
};

} // namespace Blocks
