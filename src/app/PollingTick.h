#pragma once
// The scheduling of one polling tick: which units take a step and when discovery runs. Kept
// apart from App so the rotation and the discovery countdown can be driven through every case
// with counting units and no timer.

#include <QString>
#include <QtGlobal>

// What one tick needs to see of the registry. App implements it over its units.
class PollingTickUnits {
public:
    virtual ~PollingTickUnits() = default;
    [[nodiscard]] virtual qsizetype unitCount() const = 0;
    // The selected unit's id when a unit is selected and its communication is on; else empty.
    [[nodiscard]] virtual QString steppableSelectedId() const = 0;
    // One state-machine step of the selected unit.
    virtual void stepSelected() = 0;
    [[nodiscard]] virtual bool unitCommEnabled(qsizetype index) const = 0;
    [[nodiscard]] virtual QString unitId(qsizetype index) const = 0;
    virtual void stepUnit(qsizetype index) = 0;
    // A message waits on the unit's send queue, or its link waits for a reply.
    [[nodiscard]] virtual bool unitHasPendingComms(qsizetype index) const = 0;
    [[nodiscard]] virtual bool detectionEnabled() const = 0;
    // One discovery pass.
    virtual void discover() = 0;
    // Period of the polling timer in milliseconds.
    [[nodiscard]] virtual int periodMs() const = 0;
    // Drops from the registry every unit whose requested removal is due (its last request has
    // been written); runs after the tick's steps.
    virtual void removeDueUnits() = 0;
};

// The two counters that persist from tick to tick, and the tick itself.
class PollingTick {
public:
    // One tick: the selected unit's step, one unit in rotation, then the discovery countdown; a
    // pass that is due runs on a tick with no traffic, or once it is half a second late. A tick
    // started from inside a tick (a modal dialog opened by a step runs the event loop, and the
    // timer with it) returns at once: the units' steps must not nest.
    void USBCommManager(PollingTickUnits &units);
    // True for the first unit with a queued message or a reply outstanding.
    [[nodiscard]] static bool CheckPendingComms(const PollingTickUnits &units);

    [[nodiscard]] qint64 rotationIndex() const { return mRotationIndex; }
    [[nodiscard]] qint64 discoveryCountdown() const { return mDiscoveryCountdown; }

private:
    qint64 mRotationIndex = 0;
    qint64 mDiscoveryCountdown = 0;
    bool mInTick = false;
};
