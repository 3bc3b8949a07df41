/*
 * Derives ticks from elapsed milliseconds, rounding down: 50 ms gives 3.
 */
#include "device/UnitClock.h"

#include <QElapsedTimer>

qint64 UnitClock::ticks() const
{
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed() * 60 / 1000;
}
