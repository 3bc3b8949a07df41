#pragma once
// The clock a unit reads its 1/60 s ticks from; tests hand in a manual one.
#include <QtGlobal>

// Monotonic time in ticks of 1/60 s.
class UnitClock {
public:
    virtual ~UnitClock() = default;
    // The default counts from the first call in the process.
    [[nodiscard]] virtual qint64 ticks() const;
};
