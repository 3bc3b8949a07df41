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

    if (CheckPendingComms(units))
        return;

    if (units.detectionEnabled() && mDiscoveryCountdown <= 0) {
        units.discover();
        const int period = units.periodMs();
        mDiscoveryCountdown = period > 0 ? 1000 / period : 500;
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
