#include "app/PollingTick.h"

namespace {
struct TickGuard {
    explicit TickGuard(bool &running) : flag(running) { flag = true; }
    ~TickGuard() { flag = false; }
    bool &flag;
};
} // namespace

void PollingTick::USBCommManager(PollingTickUnits &units)
{
    if (mInTick)
        return;
    TickGuard guard(mInTick);

    if (units.unitCount() > 0) {
        // The id is taken before the step: the step may change the selection or the registry.
        const QString selectedId = units.steppableSelectedId();
        if (!selectedId.isEmpty())
            units.stepSelected();
        const qsizetype count = units.unitCount();
        if (count == 0)
            return;
        if (mRotationIndex > count - 1)
            mRotationIndex = 0;
        const auto index = static_cast<qsizetype>(mRotationIndex);
        if (units.unitCommEnabled(index) && units.unitId(index).compare(selectedId, Qt::CaseInsensitive) != 0)
            units.stepUnit(index);
        ++mRotationIndex;
        units.removeDueUnits();
    }

    // The countdown counts every tick, so discovery runs about once a second however busy the
    // links are. A due pass waits for a tick with no traffic, but at most half a second; a pass
    // that could wait no longer leaves the next one half a second to find such a tick.
    const int period = units.periodMs();
    const qint64 ticksPerSecond = period > 0 ? 1000 / period : 500;
    const qint64 mostDelay = ticksPerSecond / 2;
    const bool due = mDiscoveryCountdown <= 0;
    const bool overdue = mDiscoveryCountdown <= -mostDelay;
    if (units.detectionEnabled() && due && (overdue || !CheckPendingComms(units))) {
        units.discover();
        mDiscoveryCountdown = overdue ? ticksPerSecond - mostDelay : ticksPerSecond;
    }
    --mDiscoveryCountdown;
}

bool PollingTick::CheckPendingComms(const PollingTickUnits &units)
{
    const qsizetype count = units.unitCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (units.unitHasPendingComms(i))
            return true;
    }
    return false;
}
