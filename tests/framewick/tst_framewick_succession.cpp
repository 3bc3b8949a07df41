// The succession of frame overlays on the heartbeat's ticks, without a window: when an activation
// replaces the frame, what holds the replacement back (a first paint on its way, for a second at
// most, and a hold until its release), when dropped frames leave the screen and when the control
// window comes.

#include "framewick/FrameSuccession.h"

#include <QTest>

using namespace fw;
using State = FrameSuccession::State;

namespace {

// A frame the test moves through its states by hand, and the succession looking at it.
struct Succession {
    FrameSuccession::Frame frame;
    FrameSuccession succession{[this] { return frame; }};

    // A new frame, shown and mapped, its first paint on its way.
    void showNew()
    {
        frame = {.exists = true, .shown = true, .paintPending = true, .held = false};
        succession.made();
    }
    // What an owner does on a replacement step: drops the frame and shows a new one.
    void replace()
    {
        succession.dropped();
        showNew();
    }
    FrameSuccession::Steps paint()
    {
        frame.paintPending = false;
        return succession.painted();
    }
    // Ticks until a step replaces the frame or closes the dropped ones; how many it took.
    int ticksUntil(bool FrameSuccession::Steps::*step, int most = 100)
    {
        for (int ticks = 1; ticks <= most; ++ticks)
            if (succession.tick().*step)
                return ticks;
        return -1;
    }
};

} // namespace

class TestFrameSuccession : public QObject {
    Q_OBJECT

private slots:
    // Only a frame that is shown is replaced, and one that shows its band at once.
    void activationReplacesAShownFrameAtOnce()
    {
        Succession s;
        QVERIFY(!s.succession.activate().replace); // no frame
        s.frame = {.exists = true, .shown = false, .paintPending = false, .held = false};
        QVERIFY(!s.succession.activate().replace); // hidden
        QCOMPARE(s.succession.state(), State::Showing);
        s.frame.shown = true;
        QVERIFY(s.succession.activate().replace);
        QCOMPARE(s.succession.state(), State::Showing);
    }

    // The first paint on its way is waited for, and the replacement runs with it; the dropped
    // frame stays until its replacement is on the screen.
    void aFirstPaintOnItsWayHoldsTheReplacementBack()
    {
        Succession s;
        s.showNew();
        (void)s.succession.tick();
        QCOMPARE(s.succession.state(), State::AwaitingFirstPaint);
        QVERIFY(!s.succession.activate().replace);
        QCOMPARE(s.succession.state(), State::ReplacingAfterFirstPaint);
        QVERIFY(!s.succession.tick().replace);
        const FrameSuccession::Steps painted = s.paint();
        QVERIFY(painted.replace);
        QCOMPARE(s.succession.state(), State::Showing);

        s.replace();
        QVERIFY(!s.succession.dropDone().closeDropped); // the replacement's paint is on its way
        QVERIFY(!s.succession.tick().closeDropped);
        QVERIFY(s.paint().closeDropped);
        QVERIFY(!s.succession.tick().closeDropped); // closed once
    }

    // A hold keeps the frame until its release; the next tick replaces it.
    void aHeldFrameIsReplacedAfterItsRelease()
    {
        Succession s;
        s.showNew();
        (void)s.paint();
        s.frame.held = true;
        (void)s.succession.tick();
        QCOMPARE(s.succession.state(), State::Held);
        QVERIFY(!s.succession.activate().replace);
        QCOMPARE(s.succession.state(), State::ReplacingAfterRelease);
        QCOMPARE(s.ticksUntil(&FrameSuccession::Steps::replace, 50), -1);
        s.frame.held = false;
        QVERIFY(s.succession.tick().replace);
        QCOMPARE(s.succession.state(), State::Showing);
    }

    // The state names what holds an owed replacement back, and follows it from the first paint
    // to a release that comes after it; only then is the frame replaced.
    void aReplacementWaitsForThePaintThenTheRelease()
    {
        Succession s;
        s.showNew();
        QVERIFY(!s.succession.activate().replace);
        QCOMPARE(s.succession.state(), State::ReplacingAfterFirstPaint);
        QVERIFY(s.succession.waitingForFirstPaint());
        s.frame.held = true; // pressed before its first paint
        QVERIFY(!s.succession.tick().replace);
        QCOMPARE(s.succession.state(), State::ReplacingAfterFirstPaint);
        QVERIFY(!s.paint().replace);
        QCOMPARE(s.succession.state(), State::ReplacingAfterRelease);
        QVERIFY(!s.succession.waitingForFirstPaint());
        QVERIFY(!s.succession.tick().replace);
        s.frame.held = false;
        QVERIFY(s.succession.tick().replace);
        QCOMPARE(s.succession.state(), State::Showing);
    }

    // A deactivation after an activation still owes one replacement, not two; one that finds the
    // frame hidden owes none.
    void aHiddenFrameOwesNoReplacement()
    {
        Succession s;
        s.showNew();
        QVERIFY(!s.succession.activate().replace);
        s.frame.shown = false;
        s.frame.paintPending = false;
        QVERIFY(!s.succession.activate().replace);
        QCOMPARE(s.succession.state(), State::Showing);
        QCOMPARE(s.ticksUntil(&FrameSuccession::Steps::replace, 50), -1);
    }

    // A first paint that never comes is waited for 40 ticks: the warning and the held-back
    // replacement come on the 40th, and the dropped frame goes 40 ticks after its replacement was
    // shown; a frame that is painted or unmapped starts its count again.
    void aFirstPaintThatNeverComesIsWaitedForASecond()
    {
        Succession s;
        s.showNew();
        QVERIFY(!s.succession.activate().replace);
        for (int tick = 1; tick < FrameSuccession::kFirstPaintTicks; ++tick)
            QVERIFY(!s.succession.tick().warnUnpainted);
        const FrameSuccession::Steps last = s.succession.tick();
        QVERIFY(last.warnUnpainted);
        QVERIFY(last.replace);
        s.replace();
        QCOMPARE(s.ticksUntil(&FrameSuccession::Steps::closeDropped), FrameSuccession::kFirstPaintTicks);
        QVERIFY(!s.succession.tick().warnUnpainted); // warned once

        s.showNew();
        for (int tick = 1; tick < FrameSuccession::kFirstPaintTicks; ++tick)
            (void)s.succession.tick();
        s.frame.paintPending = false; // unmapped before its paint
        (void)s.succession.tick();
        s.frame.paintPending = true; // mapped again
        QVERIFY(!s.succession.tick().warnUnpainted);
        QCOMPARE(s.succession.state(), State::AwaitingFirstPaint);
        QCOMPARE(s.ticksUntil(&FrameSuccession::Steps::warnUnpainted), FrameSuccession::kFirstPaintTicks - 1);
    }

    // The control window comes once, after the frame's first paint, or at the next tick while
    // the frame stays hidden.
    void theControlWindowFollowsTheFirstPaint()
    {
        Succession s;
        s.frame = {.exists = true, .shown = false, .paintPending = false, .held = false};
        s.succession.made();
        s.succession.controlWindowWanted();
        s.showNew();
        QVERIFY(!s.succession.tick().showControlWindow);
        QVERIFY(s.paint().showControlWindow);
        QVERIFY(!s.succession.tick().showControlWindow);

        Succession hidden;
        hidden.frame = {.exists = true, .shown = false, .paintPending = false, .held = false};
        hidden.succession.made();
        hidden.succession.controlWindowWanted();
        QCOMPARE(hidden.ticksUntil(&FrameSuccession::Steps::showControlWindow), 1);
    }
};

QTEST_GUILESS_MAIN(TestFrameSuccession)
#include "tst_framewick_succession.moc"
