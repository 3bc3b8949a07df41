// The delegated timer on a hand-driven clock: arming, re-arming, shutting down (also from
// inside its own tick) and the tick without a callback.

#include "support/ManualInputState.h"
#include "support/ManualTimerSource.h"
#include "widgets/blocks/DelegatedTimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_DelegatedTimer : public QObject {
    Q_OBJECT
private slots:
    void rearmingSingleShotPostponesTheTick();
    void rearmingRepeatingSwapsCallbackAndTag();
    void shutdownStopsAndConstructorRevives();
    void shutdownInsideTheCallbackStopsRepeating();
    void tickWithoutCallbackRaisesAction();
};

void tst_DelegatedTimer::rearmingSingleShotPostponesTheTick()
{
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    // The timer is handed the addresses of clock and input, so both are declared before it and
    // outlive it: locals are destroyed in reverse order. The other tests keep the same order.
    DelegatedTimer timer(nullptr, {&clock, &input});
    QList<qint64> ticks;
    auto action = [&](DelegatedTimer &) { ticks << clock.now(); };
    timer.Constructor(action, 1, 600, 4);
    clock.advance(400);
    // Arming again at 400 drops the old deadline of 600 and starts a full period, so the tick
    // comes at 400 + 600 = 1000. Running on to 2400 shows that neither the old deadline nor a
    // second tick follows.
    timer.Constructor(action, 1, 600, 4);
    clock.advance(2000);
    QCOMPARE(ticks, QList<qint64>{1000});
    QCOMPARE(timer.Mode(), 0);
    // A single tick turns the timer off but it keeps its callback until Shutdown.
    QVERIFY(bool(timer.TimerAction));
}

void tst_DelegatedTimer::rearmingRepeatingSwapsCallbackAndTag()
{
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    DelegatedTimer timer(nullptr, {&clock, &input});
    QStringList ticks;
    timer.Constructor(
        [&](DelegatedTimer &t) { ticks << QStringLiteral("a%1@%2").arg(t.Tag.toInt()).arg(clock.now()); }, 2,
        200, 1);
    clock.advance(450);
    // The first arming has ticked at 200 and 400. Re-arming at 450 discards the 50 ms already run,
    // so the next ticks are 650 and 850, not 600 and 800. The last one falls exactly on the end of
    // the advance and still counts.
    timer.Constructor(
        [&](DelegatedTimer &t) { ticks << QStringLiteral("b%1@%2").arg(t.Tag.toInt()).arg(clock.now()); }, 2,
        200, 7);
    clock.advance(400);
    QCOMPARE(ticks, (QStringList{u"a1@200"_s, u"a1@400"_s, u"b7@650"_s, u"b7@850"_s}));
}

void tst_DelegatedTimer::shutdownStopsAndConstructorRevives()
{
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    DelegatedTimer timer(nullptr, {&clock, &input});
    int ticks = 0;
    timer.Constructor([&](DelegatedTimer &) { ++ticks; }, 2, 100, 3);
    clock.advance(250);
    // Ticks at 100 and 200 have passed. Shutdown clears the mode and the callback but leaves Tag,
    // and 1000 ms more add nothing.
    timer.Shutdown();
    QCOMPARE(timer.Mode(), 0);
    QVERIFY(!timer.TimerAction);
    QCOMPARE(timer.Tag.toInt(), 3);
    clock.advance(1000);
    QCOMPARE(ticks, 2);
    // Mode 1 is single shot, so 1000 ms at period 100 add one tick, not ten.
    timer.Constructor([&](DelegatedTimer &) { ++ticks; }, 1, 100, 3);
    clock.advance(1000);
    QCOMPARE(ticks, 3);
}

void tst_DelegatedTimer::shutdownInsideTheCallbackStopsRepeating()
{
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    DelegatedTimer timer(nullptr, {&clock, &input});
    int ticks = 0;
    timer.Constructor(
        [&](DelegatedTimer &t) {
            // The second tick, at 400, shuts the timer down while its own callback is still
            // running. Without that, 5000 ms at period 200 would give 25 ticks.
            if (++ticks == 2)
                t.Shutdown();
        },
        2, 200, 1);
    clock.advance(5000);
    QCOMPARE(ticks, 2);
    QCOMPARE(clock.activeCount(), 0);
}

void tst_DelegatedTimer::tickWithoutCallbackRaisesAction()
{
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    DelegatedTimer timer(nullptr, {&clock, &input});
    QSignalSpy action(&timer, &DelegatedTimer::Action);
    // Constructor is not called here, so there is no callback. Period and mode are set directly,
    // and the ticks at 100, 200 and 300 show up as the signal alone.
    timer.setPeriod(100);
    timer.setMode(2);
    clock.advance(350);
    QCOMPARE(action.count(), 3);
}

QTEST_GUILESS_MAIN(tst_DelegatedTimer)
#include "tst_DelegatedTimer.moc"
