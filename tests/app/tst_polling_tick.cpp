// The polling tick's schedule: who steps on which tick, and when discovery runs, driven with
// counting units.
#include "app/PollingTick.h"

#include <QTest>
#include <functional>
#include <vector>

namespace {

// One fake unit. Tests set commEnabled and pending as inputs, and steps is the result: it goes up
// by one whether the unit was stepped as the selected one or by rotation, so expected counts are
// the sum of both.
struct CountingUnit {
    QString id;
    bool commEnabled = true;
    bool pending = false;
    int steps = 0;
};

// Stands in for the unit registry that PollingTick works on. The tick reads its state through the
// overrides, while a test changes the public fields between calls to run() and then compares the
// counters.
class CountingUnits final : public PollingTickUnits {
public:
    std::vector<CountingUnit> units;
    int selected = -1; // index into units, -1 none
    bool detect = true;
    int discoveries = 0;
    int removalPasses = 0; // removeDueUnits calls
    std::vector<int> discoveryTicks;
    // Counts from 1 and moves only in run(). A tick started directly from a callback leaves it
    // unchanged.
    int tickNumber = 0;
    // Runs after the selected unit's step (removal during a step, nested ticks).
    std::function<void()> afterSelectedStep;

    explicit CountingUnits(int count)
    {
        for (int i = 0; i < count; ++i)
            units.push_back({QStringLiteral("unit-%1").arg(i)});
    }
    qsizetype unitCount() const override { return static_cast<qsizetype>(units.size()); }
    QString steppableSelectedId() const override
    {
        // Covers a selection left beyond the end after units were removed. An empty id is returned
        // both for no selection and for a selected unit with communication off; stepSelected() has
        // no check of its own.
        if (selected < 0 || selected >= static_cast<int>(units.size()))
            return {};
        const CountingUnit &u = units[static_cast<std::size_t>(selected)];
        return u.commEnabled ? u.id : QString();
    }
    void stepSelected() override
    {
        ++units[static_cast<std::size_t>(selected)].steps;
        // The step is counted before the callback runs, and no reference to the unit is held
        // across it, so the callback may empty units.
        if (afterSelectedStep)
            afterSelectedStep();
    }
    bool unitCommEnabled(qsizetype i) const override
    {
        return units[static_cast<std::size_t>(i)].commEnabled;
    }
    QString unitId(qsizetype i) const override { return units[static_cast<std::size_t>(i)].id; }
    void stepUnit(qsizetype i) override { ++units[static_cast<std::size_t>(i)].steps; }
    bool unitHasPendingComms(qsizetype i) const override
    {
        return units[static_cast<std::size_t>(i)].pending;
    }
    bool detectionEnabled() const override { return detect; }
    void discover() override
    {
        ++discoveries;
        discoveryTicks.push_back(tickNumber);
    }
    // With 2 ms a tick, 500 ticks make one second and 250 ticks half a second; the tick numbers
    // expected below rest on this.
    int periodMs() const override { return 2; }
    void removeDueUnits() override { ++removalPasses; }

    void run(PollingTick &tick, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            // Raised before the tick, so that a discovery made during the first tick is recorded
            // as 1.
            ++tickNumber;
            tick.USBCommManager(*this);
        }
    }
    QList<int> steps() const
    {
        QList<int> s;
        for (const CountingUnit &u : units)
            s << u.steps;
        return s;
    }
};

} // namespace

class TestPollingTick : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs stepsPerUnit once for each row here. Column names and types must match its
    // QFETCH lines.
    void stepsPerUnit_data()
    {
        QTest::addColumn<int>("unitCount");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<bool>>("commEnabled");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<int>>("expectedSteps");

        QTest::newRow("one unit, selected: one step a tick, rotation adds none")
            << 1 << 0 << QList<bool>{true} << 30 << QList<int>{30};
        QTest::newRow("one unit, not selected: one step a tick by rotation")
            << 1 << -1 << QList<bool>{true} << 30 << QList<int>{30};
        // Rotation gives each unit 30 / 3 = 10 turns. The selected unit is stepped on all 30 ticks
        // besides, and its own 10 turns add nothing.
        QTest::newRow("three units, middle selected: others one tick in three")
            << 3 << 1 << QList<bool>{true, true, true} << 30 << QList<int>{10, 30, 10};
        QTest::newRow("selected unit with communication off is never stepped")
            << 2 << 0 << QList<bool>{false, true} << 30 << QList<int>{0, 15};
        // A skipped unit still uses up its turn: the other two get 10 steps each, not 15.
        QTest::newRow("unit with communication off in rotation is skipped")
            << 3 << -1 << QList<bool>{true, false, true} << 30 << QList<int>{10, 0, 10};
    }
    void stepsPerUnit()
    {
        QFETCH(int, unitCount);
        QFETCH(int, selected);
        QFETCH(QList<bool>, commEnabled);
        QFETCH(int, ticks);
        QFETCH(QList<int>, expectedSteps);
        CountingUnits units(unitCount);
        units.selected = selected;
        for (int i = 0; i < unitCount; ++i)
            units.units[static_cast<std::size_t>(i)].commEnabled = commEnabled[i];
        PollingTick tick;
        units.run(tick, ticks);
        QCOMPARE(units.steps(), expectedSteps);
    }

    void discoveryRunsOnFirstIdleTickThenEvery500()
    {
        CountingUnits none(0);
        PollingTick tick;
        none.run(tick, 1001);
        QCOMPARE(none.discoveryTicks, (std::vector<int>{1, 501, 1001}));
        QCOMPARE(tick.rotationIndex(), 0); // untouched with an empty registry
    }

    // Traffic holds a due pass back by half a second at most: the countdown counts on, so the
    // passes keep to about one a second.
    void pendingCommsHoldDiscoveryAndCountdown()
    {
        CountingUnits units(2);
        PollingTick tick;
        units.run(tick, 1); // first idle tick: discovery, countdown 500 - 1
        QCOMPARE(units.discoveries, 1);
        const qint64 countdown = tick.discoveryCountdown();
        // One busy unit of the two is enough to hold discovery back.
        units.units[1].pending = true;
        units.run(tick, 499);
        QCOMPARE(units.discoveries, 1);
        QCOMPARE(tick.discoveryCountdown(), countdown - 499);
        units.run(tick, 2000); // due on tick 501, held to tick 751, then every 500 ticks
        QCOMPARE(units.discoveryTicks, (std::vector<int>{1, 751, 1251, 1751, 2251}));
        units.units[1].pending = false;
        // Tick 2501 comes only 250 ticks after the pass on 2251: a held pass does not push the
        // next due time back by a full period.
        units.run(tick, 1); // due again, and the tick is idle
        QCOMPARE(units.discoveryTicks.back(), 2501);
        units.run(tick, 499);
        QCOMPARE(units.discoveries, 6);
        units.run(tick, 1); // the 500th idle tick after the pass
        QCOMPARE(units.discoveryTicks.back(), 3001);
    }

    // A pass falling due during traffic runs on the first idle tick before its half period is up.
    void aDuePassTakesTheFirstIdleTick()
    {
        CountingUnits units(1);
        PollingTick tick;
        units.run(tick, 1);
        units.units[0].pending = true;
        // Ticks 2 to 601 are busy. The pass falls due on 501 and could be held until 751, so tick
        // 602 is the first idle one inside that span.
        units.run(tick, 600);
        QCOMPARE(units.discoveries, 1);
        units.units[0].pending = false;
        units.run(tick, 1);
        QCOMPARE(units.discoveryTicks, (std::vector<int>{1, 602}));
    }

    // The step removes the last unit in the middle of a tick. An unchanged countdown shows that
    // the rest of that tick, discovery included, was left out.
    void selectedStepEmptyingRegistryEndsTick()
    {
        CountingUnits units(1);
        units.selected = 0;
        PollingTick tick;
        units.run(tick, 1);
        const qint64 countdown = tick.discoveryCountdown();
        const int discoveries = units.discoveries;
        units.afterSelectedStep = [&units] {
            units.units.clear();
            units.selected = -1;
        };
        units.run(tick, 1);
        QCOMPARE(tick.discoveryCountdown(), countdown);
        QCOMPARE(units.discoveries, discoveries);
    }

    void shrinkingRegistryWrapsRotation()
    {
        CountingUnits units(4);
        PollingTick tick;
        units.run(tick, 3);
        QCOMPARE(tick.rotationIndex(), 3);
        // The rotation index is now 3 with two units left, so the next tick has to wrap before it
        // looks up a unit.
        units.units.resize(2);
        units.run(tick, 1);
        QCOMPARE(units.steps(), (QList<int>{2, 1})); // position 0 stepped, then 1
        QCOMPARE(tick.rotationIndex(), 1);
    }

    void switchedOffDiscovery_data()
    {
        QTest::addColumn<int>("offTicks");
        QTest::addColumn<int>("expectedNextPassTick");
        // The pass runs on tick 1; switched off from tick 2 on.
        QTest::newRow("off 600 idle ticks: pass on the next idle tick") << 600 << 602;
        // The countdown runs on while detection is off: ticks 2 to 101 are off, yet the pass still
        // comes on 501, not 601.
        QTest::newRow("off 100 idle ticks: pass 500 idle ticks after the last") << 100 << 501;
    }
    void switchedOffDiscovery()
    {
        QFETCH(int, offTicks);
        QFETCH(int, expectedNextPassTick);
        CountingUnits units(0);
        PollingTick tick;
        units.run(tick, 1);
        units.detect = false;
        units.run(tick, offTicks);
        units.detect = true;
        units.run(tick, 600);
        // Entry 0 is the pass on tick 1, so entry 1 is the first after the switch-off.
        QCOMPARE(units.discoveryTicks.at(1), expectedNextPassTick);
    }

    void tickStartedInsideAStepReturnsAtOnce()
    {
        CountingUnits units(2);
        units.selected = 0;
        PollingTick tick;
        int nested = 0;
        units.afterSelectedStep = [&] {
            // Only the first step starts a nested tick; otherwise a tick that did step again would
            // recurse without end.
            if (nested++ == 0)
                tick.USBCommManager(units); // a modal dialog's event loop ticking again
        };
        units.run(tick, 1);
        QCOMPARE(units.steps(), (QList<int>{1, 0})); // rotation index 0 is the selected unit
        QCOMPARE(tick.rotationIndex(), 1);
    }
};

// Needs no display: the guiless main creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestPollingTick)
#include "tst_polling_tick.moc"
