// Replays user event sequences on the entry-timed slider against a hand-driven clock and a
// hand-set pointer/keyboard state, and compares what it reports.

#include "support/ManualInputState.h"
#include "support/ManualTimerSource.h"
#include "widgets/blocks/UltimateSlider.h"

#include <QStyleOptionSlider>
#include <QTest>

namespace {

// Opens up the protected style option of the slider so that a press can be aimed at the thumb. The
// centre is worked out from the current value and style at each call, because the thumb moves with
// the value.
class TestSlider : public UltimateSlider {
public:
    using UltimateSlider::UltimateSlider;
    QPoint handleCentre() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this).center();
    }
};

// One slider on a manual clock, and the log of what it reported:
// UDv (UpdateDisplayedValue), VCi/s (ValueChanged), CFc/i/o/s@t (ChangeFinished at clock t).
struct Rig {
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    // The slider gets the addresses of clock and input. Both are declared before it and so are
    // still there when it is destroyed.
    TestSlider slider{nullptr, {&clock, &input}};
    QStringList log;

    Rig(int min, int max, int start, bool live, bool abort, int timeout)
    {
        // The release rows depend on this size: with width 259, Xr99,5 is x = 358, and with height
        // 28, y = 48 is 20 px below the bottom.
        slider.setGeometry(200, 200, 259, 28);
        // The range comes before the value, because a slider clamps its value to the range it has
        // at that moment.
        slider.setRange(min, max);
        slider.setValue(start);
        slider.setSingleStep(1);
        slider.setPageStep(20);
        slider.setTracking(live);
        slider.AllowAbort = abort;
        slider.EntryTimeOut = timeout;
        slider.show();
        slider.Event_Open();
        // The signals are connected after the start value is set, so the log holds only what the
        // script causes.
        QObject::connect(&slider, &UltimateSlider::UpdateDisplayedValue,
                         [this](double v) { log << QStringLiteral("UD%1").arg(v); });
        QObject::connect(&slider, &UltimateSlider::ValueChanged,
                         [this](int i, int s) { log << QStringLiteral("VC%1/%2").arg(i).arg(s); });
        QObject::connect(&slider, &UltimateSlider::ChangeFinished, [this](bool c, int i, bool o, int s) {
            log << QStringLiteral("CF%1/%2/%3/%4@%5").arg(int(c)).arg(i).arg(int(o)).arg(s).arg(clock.now());
        });
        log.clear();
    }

    // The key event carries no modifiers. Shift reaches the slider only through input.shift, which
    // the tokens S and s switch and which stays set until changed.
    void key(Qt::Key k) { QTest::keyClick(&slider, k); }

    // Script tokens, separated by blanks:
    //  R L U D    arrow keys         Kpgup Khome   other keys
    //  Wx,y       wheel steps        S / s         Shift down / up
    //  Ams        advance the clock  P             press on the thumb
    //  Mv         drag the thumb to v (the button stays down)
    //  Xx,y       release at x,y from the slider's top-left; Xr x,y: x from the right edge
    //  Tv         Set(v)             Bv            SetByUser(v)
    void run(const QString &script)
    {
        const QStringList tokens = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &t : tokens) {
            const QChar op = t.at(0);
            const QString arg = t.mid(1);
            if (t == QLatin1String("R"))
                key(Qt::Key_Right);
            else if (t == QLatin1String("L"))
                key(Qt::Key_Left);
            else if (t == QLatin1String("U"))
                key(Qt::Key_Up);
            else if (t == QLatin1String("D"))
                key(Qt::Key_Down);
            else if (t == QLatin1String("Kpgup"))
                key(Qt::Key_PageUp);
            else if (t == QLatin1String("Khome"))
                key(Qt::Key_Home);
            else if (t == QLatin1String("S"))
                input.shift = true;
            else if (t == QLatin1String("s"))
                input.shift = false;
            else if (op == QLatin1Char('W')) {
                const QStringList xy = arg.split(QLatin1Char(','));
                // Qt counts 120 units of angle delta for one wheel step, so W0,1 sends a vertical
                // delta of 120.
                QWheelEvent e(QPointF(10, 10), slider.mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(xy[0].toInt() * 120, xy[1].toInt() * 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
                QApplication::sendEvent(&slider, &e);
            } else if (op == QLatin1Char('A'))
                clock.advance(arg.toInt());
            else if (op == QLatin1Char('P')) {
                // The held button is recorded before the press is sent, so the polled state
                // already agrees with the event when the slider handles it.
                input.buttonDown = true;
                QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, slider.handleCentre());
            } else if (op == QLatin1Char('M'))
                slider.setSliderPosition(arg.toInt());
            else if (op == QLatin1Char('X')) {
                const bool fromRight = arg.startsWith(QLatin1Char('r'));
                const QStringList xy = arg.mid(fromRight ? 1 : 0).split(QLatin1Char(','));
                const QPoint at(xy[0].toInt() + (fromRight ? slider.width() : 0), xy[1].toInt());
                // The polled state is set first and then the release event is sent. That event
                // goes to the thumb centre whatever the token says, so a release outside is
                // visible only through input.cursor.
                input.buttonDown = false;
                input.cursor = slider.mapToGlobal(at);
                QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, slider.handleCentre());
            } else if (op == QLatin1Char('T'))
                slider.Set(arg.toInt());
            else if (op == QLatin1Char('B'))
                slider.SetByUser(arg.toDouble());
            else
                QFAIL(qPrintable(QStringLiteral("bad token ") + t));
        }
    }
};

} // namespace

class tst_UltimateSlider : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void mouseDownHandlerTakesThePress();
    void abortedDragLeavesUpdatingClear();
    void destroyedDuringEntry();
};

void tst_UltimateSlider::sequences_data()
{
    QTest::addColumn<QString>("config"); // min max start live abort timeout
    QTest::addColumn<QString>("script");
    // The last number of a VC or CF entry is the source. In these rows 0 is the plain slider, 1
    // the thumb, 2 SetByUser, 3 the wheel and 4 the arrow keys.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("finalValue");

    const QString std = QStringLiteral("0 100 10 0 0 650");
    // Each arrow takes the value before it as the new initial value, hence 10, 11, 12. It also
    // restarts the timeout, so the entry ends at 200 + 650 = 850. Splitting the wait into 649 and
    // 1 makes an early end show as a wrong time.
    QTest::newRow("three quick right arrows") << std << "R A100 R A100 R A649 A1"
                                              << "UD11 VC10/4 UD12 VC11/4 UD13 VC12/4 CF1/12/0/4@850" << 13;
    // The value is back at 10, but the finish compares with the initial value of the last arrow,
    // 11, and so reports a change.
    QTest::newRow("right then left returns, still changed") << std << "R A100 L A650"
                                                            << "UD11 VC10/4 UD10 VC11/4 CF1/11/0/4@750" << 10;
    QTest::newRow("shift arrow moves a page") << std << "S R A650"
                                              << "UD30 VC10/4 CF1/10/0/4@650" << 30;
    // Two wheel steps with Shift are two pages of 20, so 10 becomes 50.
    QTest::newRow("shift wheel moves delta pages") << std << "S W0,2 A650"
                                                   << "UD50 VC10/3 CF1/10/0/3@650" << 50;
    // The wheel entry is closed at 100, before the arrow moves the value. The arrow then opens its
    // own entry, which ends at 100 + 650 = 750.
    QTest::newRow("arrow ends a pending wheel entry first")
        << std << "W0,1 A100 R A650"
        << "UD11 VC10/3 CF1/10/0/3@100 UD12 VC11/4 CF1/11/0/4@750" << 12;
    // Page Up closes the arrow entry and is then handled as source 0. Such a change opens no
    // entry, so the further 1000 ms bring no finish.
    QTest::newRow("other key ends keyboard entry, then plain slider")
        << std << "R A100 Kpgup A1000"
        << "UD11 VC10/4 CF1/10/0/4@100 UD31 VC11/0" << 31;
    QTest::newRow("timeout 0: arrows through the plain slider, wheel ignored") << "0 100 10 0 0 0"
                                                                               << "R A1000 W0,3 A1000"
                                                                               << "UD11 VC10/0" << 11;
    // The value cannot rise above 100, so neither a display nor a change is reported. The entry is
    // opened all the same and finishes with changed = 0.
    QTest::newRow("wheel at maximum still ends its entry") << "0 100 100 0 0 650"
                                                           << "W0,1 A650"
                                                           << "CF0/100/0/3@650" << 100;
    // Unlike arrows, further wheel steps keep the first initial value, so both changes report 10.
    // The second step still restarts the timeout: 300 + 650 = 950.
    QTest::newRow("wheel burst keeps the value before the entry")
        << std << "W0,1 A300 W0,1 A650"
        << "UD11 VC10/3 UD12 VC10/3 CF1/10/0/3@950" << 12;
    // The deltas are compared by size, so 2 beats -1 and the value rises to 12. In the next row 1
    // and -1 are equal and the vertical -1 gives 9.
    QTest::newRow("wheel: larger horizontal delta wins") << std << "W2,-1 A650"
                                                         << "UD12 VC10/3 CF1/10/0/3@650" << 12;
    QTest::newRow("wheel: a tie takes the vertical delta") << std << "W1,-1 A650"
                                                           << "UD9 VC10/3 CF1/10/0/3@650" << 9;
    // A click that moves nothing still reports display and change, but finishes with changed = 0.
    // The finish waits for the poll at 200 instead of coming with the release at 0.
    QTest::newRow("click on the thumb, live off") << std << "P X5,5 A200"
                                                  << "UD10 VC10/1 CF0/10/0/1@200" << 10;
    // The poll at 200 finds the button down and goes on, and the one at 400 ends the drag. With
    // live off the move to 40 is reported once, on release.
    QTest::newRow("drag polled until the button is up") << std << "P A200 M40 X5,5 A200"
                                                        << "UD40 VC10/1 CF1/10/0/1@400" << 40;
    // The release rows test both sides of each limit. The top margin includes -20 and shuts out
    // -21, the right one includes width + 99 but not width + 100, and 20 px below the bottom is
    // already outside. The third number of CF is 1 for outside.
    QTest::newRow("release 20 px above is inside") << std << "P M50 X10,-20 A200"
                                                   << "UD50 VC10/1 CF1/10/0/1@200" << 50;
    QTest::newRow("release 21 px above is outside") << std << "P M50 X10,-21 A200"
                                                    << "UD50 VC10/1 CF1/10/1/1@200" << 50;
    QTest::newRow("release at width+99 is inside") << std << "P M50 Xr99,5 A200"
                                                   << "UD50 VC10/1 CF1/10/0/1@200" << 50;
    QTest::newRow("release at width+100 is outside") << std << "P M50 Xr100,5 A200"
                                                     << "UD50 VC10/1 CF1/10/1/1@200" << 50;
    QTest::newRow("release 20 px below the bottom is outside") << std << "P M50 X10,48 A200"
                                                               << "UD50 VC10/1 CF1/10/1/1@200" << 50;
    // With live off the move to 50 has not been reported, so the abort shows only the display
    // going back to 10. The arrow at 200 then starts afresh from 10 and finishes at 850.
    QTest::newRow("abort restores, no finish; next change reported")
        << "0 100 10 0 1 650"
        << "P M50 X10,-21 A200 R A650"
        << "UD10 UD11 VC10/4 CF1/10/0/4@850" << 11;
    // With live on the 50 has already been reported, so the way back to 10 is reported as a change
    // too. There is still no finish.
    QTest::newRow("abort with live scrolling reports the way back") << "0 100 10 1 1 650"
                                                                    << "P M50 X10,-21 A200"
                                                                    << "UD50 VC10/1 UD10 VC10/1" << 10;
    QTest::newRow("live drag reports each move") << "0 100 10 1 0 650"
                                                 << "P M20 M30 X5,5 A200"
                                                 << "UD20 VC10/1 UD30 VC10/1 CF1/10/0/1@200" << 30;
    // The press at 100 takes the keyboard entry over without a finish for it. The initial value
    // becomes 11, and the drag ends at the poll 200 ms later, at 300.
    QTest::newRow("press takes over a keyboard entry") << std << "R A100 P M30 X5,5 A200"
                                                       << "UD11 VC10/4 UD30 VC11/1 CF1/11/0/1@300" << 30;
    QTest::newRow("Set with the current value does nothing") << std << "T10 A1000"
                                                             << "" << 10;
    QTest::newRow("Set raises only the display, then is the start")
        << std << "T20 R A650"
        << "UD20 UD21 VC20/4 CF1/20/0/4@650" << 21;
    // Set reports the display only and makes 50 the new initial value. The timeout keeps running
    // from the arrow at 0, so the finish comes at 650 with changed = 0.
    QTest::newRow("Set during a keyboard entry neither stops nor ends it")
        << std << "R A100 T50 A650"
        << "UD11 VC10/4 UD50 CF0/50/0/4@650" << 50;
    // SetByUser reports its finish at once, at time 0, with no timeout to wait for.
    QTest::newRow("SetByUser truncates up") << std << "B7.9"
                                            << "UD7 VC10/2 CF1/10/0/2@0" << 7;
    QTest::newRow("SetByUser truncates toward zero") << "-100 100 10 0 0 650"
                                                     << "B-7.9"
                                                     << "UD-7 VC10/2 CF1/10/0/2@0" << -7;
    QTest::newRow("SetByUser clamps to the maximum") << std << "B1000"
                                                     << "UD100 VC10/2 CF1/10/0/2@0" << 100;
    // 10.4 is cut to 10 before the comparison, so it counts as the current value.
    QTest::newRow("SetByUser with the current value does nothing") << std << "B10.4"
                                                                   << "" << 10;
    QTest::newRow("SetByUser ends a pending keyboard entry")
        << std << "R A100 B40"
        << "UD11 VC10/4 CF1/10/0/4@100 UD40 VC11/2 CF1/11/0/2@100" << 40;
}

void tst_UltimateSlider::sequences()
{
    QFETCH(QString, config);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(int, finalValue);
    const QStringList c = config.split(QLatin1Char(' '));
    // The six numbers follow the parameter order of the Rig constructor.
    Rig rig(c[0].toInt(), c[1].toInt(), c[2].toInt(), c[3] == QLatin1String("1"), c[4] == QLatin1String("1"),
            c[5].toInt());
    rig.run(script);
    QCOMPARE(rig.log.join(QLatin1Char(' ')), expected);
    QCOMPARE(rig.slider.value(), finalValue);
    // Whatever the script did, no source may be left over once its last entry has ended.
    QCOMPARE(rig.slider.Source(), int(UltimateSlider::kSourceNone));
}

void tst_UltimateSlider::mouseDownHandlerTakesThePress()
{
    Rig rig(0, 100, 10, false, false, 650);
    rig.run(QStringLiteral("R A100"));
    // A handler that returns true claims the press, so the slider does not start a drag.
    rig.slider.MouseDown = [](int, int) { return true; };
    rig.run(QStringLiteral("P"));
    // The keyboard entry is untouched: its timer and source stay; only the press fields moved.
    QCOMPARE(rig.slider.Source(), int(UltimateSlider::kSourceKeyboard));
    QVERIFY(rig.slider.EntryTimer() && rig.slider.EntryTimer()->Mode() == 1);
    // The press has moved the initial value from 10 to 11 and cleared the changed mark. That is
    // why the finish below reads CF0/11 although the arrow did change the value.
    QCOMPARE(rig.slider.ValueInitial(), 11);
    QVERIFY(!rig.slider.Changed());
    QVERIFY(!rig.slider.isSliderDown());
    // The timeout still counts from the arrow at 0, so the finish is at 650, not at 100 + 650 =
    // 750. The release adds nothing.
    rig.run(QStringLiteral("X5,5 A650"));
    QCOMPARE(rig.log.join(QLatin1Char(' ')), QStringLiteral("UD11 VC10/4 CF0/11/0/4@650"));
}

void tst_UltimateSlider::abortedDragLeavesUpdatingClear()
{
    // Abort back to a value the slider already holds (no change notification to clear it).
    Rig rig(0, 100, 10, false, true, 650);
    // There is no M token, so the value is 10 throughout and restoring it changes nothing. The
    // updating mark has to be cleared by the abort itself.
    rig.run(QStringLiteral("P X10,-50 A200"));
    QVERIFY(!rig.slider.Updating());
    QVERIFY(!rig.slider.EntryTimer());
    // An ordinary arrow entry afterwards shows that the slider still reports normally: 10 to 9,
    // finished at 200 + 650 = 850.
    rig.run(QStringLiteral("L A650"));
    QCOMPARE(rig.log.join(QLatin1Char(' ')), QStringLiteral("UD10 UD9 VC10/4 CF1/10/0/4@850"));
}

void tst_UltimateSlider::destroyedDuringEntry()
{
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    {
        UltimateSlider slider(nullptr, {&clock, &input});
        slider.setRange(0, 100);
        slider.EntryTimeOut = 650;
        QTest::keyClick(&slider, Qt::Key_Right);
        QCOMPARE(clock.activeCount(), 1);
    }
    QCOMPARE(clock.activeCount(), 0);
    // If the destroyed slider had left its entry timer in the clock, this advance would pass the
    // deadline at 650 and tick into a dead object.
    clock.advance(1000);
}

QTEST_MAIN(tst_UltimateSlider)
#include "tst_UltimateSlider.moc"
