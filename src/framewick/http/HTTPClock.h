#pragma once
// The time under the control server's deadlines: a monotonic clock in milliseconds and one-shot
// timers on the event loop. The server uses the system's unless it is handed another; tests hand
// in a clock that moves only when they move it.

#include "framewick/TimerEngine.h"

#include <QtGlobal>
#include <memory>

namespace fw {

class HTTPClock {
public:
    virtual ~HTTPClock() = default;
    // Milliseconds on a clock that never goes back.
    [[nodiscard]] virtual qint64 now() const = 0;
    // A new timer, disarmed; its owner keeps it.
    [[nodiscard]] virtual std::unique_ptr<TimerEngine> createTimer() = 0;

    // The system's monotonic clock and event-loop timers (one for the program).
    static HTTPClock &system();
};

} // namespace fw
