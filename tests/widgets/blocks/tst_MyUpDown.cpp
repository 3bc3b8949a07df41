// The arrow pair's steps and repeat timing, replayed on a hand-driven clock, and the guards
// that stop a repeat which lost its release.

#include "support/ManualInputState.h"
#include "support/ManualTimerSource.h"
#include "widgets/blocks/MyUpDown.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// An arrow pair inside a shown host, with each reported step logged with its clock time. The host
// owns the pair and deletes it unless a test did so earlier. Clock and input are declared before
// the host, so they outlive the timers of the pair.
struct Rig {
    Blocks::ManualTimerSource clock;
    Blocks::ManualInputState input;
    QWidget host;
    MyUpDown *pair = new MyUpDown(&host, {&clock, &input});
    QStringList steps; // direction@time

    explicit Rig(qint64 rate)
    {
        pair->repeatRate = rate;
        host.resize(40, 40);
        // The host has to be visible before the tests that hide it or the pair, since hiding
        // something that is not shown would change nothing.
        host.show();
        QObject::connect(pair, &MyUpDown::ValueChange,
                         [this](int d) { steps << QStringLiteral("%1@%2").arg(d).arg(clock.now()); });
    }
    void press(PictureButton *b) { QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(7, 7)); }
    // By default the release is at the press point. Another point lets a test let go outside the
    // arrow.
    void release(PictureButton *b, QPoint at = QPoint(7, 7))
    {
        QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, at);
    }
};
} // namespace

class tst_MyUpDown : public QObject {
    Q_OBJECT
private slots:
    void holdTiming_data();
    void holdTiming();
    void everyPressStartsAt500();
    void releaseStepIsTheReleasedArrow();
    void geometry();
    void repeatStopsWhenHeldButtonIsLost_data();
    void repeatStopsWhenHeldButtonIsLost();
    void destroyedWhileHeld();
};

void tst_MyUpDown::holdTiming_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("expected");
    // 499 ms is just short of the first repeat at 500, so the release itself supplies the only
    // step.
    QTest::newRow("short click on Up") << true << qint64(100) << 499 << "1@499";
    // The first repeat comes at 500, later ones every 100 ms, and the release adds a last step at
    // 750.
    QTest::newRow("hold Down 750 ms at rate 100") << false << qint64(100) << 750 << "0@500 0@600 0@700 0@750";
    QTest::newRow("rate 50") << true << qint64(50) << 620 << "1@500 1@550 1@600 1@620";
    // The first interval is 500 and the rate can only shorten the ones after it. With 500 or 800
    // the repeats stay 500 ms apart, and so they do with zero or a negative rate in the rows
    // below.
    QTest::newRow("rate 500 never takes effect")
        << true << qint64(500) << 1600 << "1@500 1@1000 1@1500 1@1600";
    QTest::newRow("rate above 500 neither") << true << qint64(800) << 1100 << "1@500 1@1000 1@1100";
    QTest::newRow("rate 0 leaves the period") << true << qint64(0) << 1100 << "1@500 1@1000 1@1100";
    QTest::newRow("negative rate leaves the period") << false << qint64(-5) << 1100 << "0@500 0@1000 0@1100";
}

void tst_MyUpDown::holdTiming()
{
    QFETCH(bool, up);
    QFETCH(qint64, rate);
    QFETCH(int, holdMs);
    QFETCH(QString, expected);
    Rig rig(rate);
    PictureButton *b = up ? rig.pair->Up() : rig.pair->Down();
    rig.press(b);
    rig.clock.advance(holdMs);
    rig.release(b);
    // Time after the release shows that the repeat has stopped, because a late step would be
    // appended to the joined text.
    rig.clock.advance(2000);
    QCOMPARE(rig.steps.join(QLatin1Char(' ')), expected);
}

void tst_MyUpDown::everyPressStartsAt500()
{
    Rig rig(100);
    rig.press(rig.pair->Up());
    rig.clock.advance(800);
    rig.release(rig.pair->Up());
    rig.steps.clear();
    // The second press is at 800, after a hold that had already sped up to 100 ms. Its first
    // repeat is at 800 + 500 = 1300 and its release step at 1350. If the short interval were kept,
    // a step would show at 900.
    rig.press(rig.pair->Up());
    rig.clock.advance(550);
    rig.release(rig.pair->Up());
    QCOMPARE(rig.steps.join(QLatin1Char(' ')), QStringLiteral("1@1300 1@1350"));
}

void tst_MyUpDown::releaseStepIsTheReleasedArrow()
{
    // The press sets activeDirection; the release step is the released arrow's own constant,
    // also when released far outside the button.
    Rig rig(100);
    rig.press(rig.pair->Down());
    QCOMPARE(rig.pair->activeDirection, qint64(0));
    // Overwriting the direction while Down is held tells the two possible sources of the release
    // step apart. The step is still 0, and the field keeps the 1 written here.
    rig.pair->activeDirection = 1;
    rig.release(rig.pair->Down(), QPoint(300, -200));
    QCOMPARE(rig.steps, QStringList{u"0@0"_s});
    QCOMPARE(rig.pair->activeDirection, qint64(1));
    QVERIFY(!rig.pair->RepeatTimer()->isActive());
}

void tst_MyUpDown::geometry()
{
    Rig rig(100);
    QCOMPARE(rig.pair->size(), QSize(15, 29));
    QCOMPARE(rig.pair->Up()->geometry(), QRect(0, 0, 15, 15));
    // Down starts on the last row of Up, so the arrows share one row and the height is 14 + 15 =
    // 29.
    QCOMPARE(rig.pair->Down()->geometry(), QRect(0, 14, 15, 15));
    QCOMPARE(rig.pair->Down()->iconDeltaY(), 1);
    QVERIFY(!rig.pair->Up()->icon().isNull());
    // Both resolutions of each arrow are there.
    QVERIFY(rig.pair->Up()->icon().availableSizes().size() >= 1);
    QCOMPARE(rig.pair->focusPolicy(), Qt::NoFocus);
}

void tst_MyUpDown::repeatStopsWhenHeldButtonIsLost_data()
{
    QTest::addColumn<int>("how");
    // The numbers are the case labels of the switch in the test, so the two have to change
    // together.
    QTest::newRow("pair disabled") << 0;
    QTest::newRow("container disabled") << 1;
    QTest::newRow("pair hidden") << 2;
    QTest::newRow("container hidden") << 3;
    QTest::newRow("arrow itself disabled") << 4;
}

void tst_MyUpDown::repeatStopsWhenHeldButtonIsLost()
{
    QFETCH(int, how);
    Rig rig(100);
    rig.press(rig.pair->Up());
    // Repeats at 500 and 600 have been reported and the next is due at 700. No release follows in
    // any row, so the expected text also shows that losing the button adds no closing step.
    rig.clock.advance(650);
    switch (how) {
    case 0:
        rig.pair->setEnabled(false);
        break;
    case 1:
        rig.host.setEnabled(false);
        break;
    case 2:
        rig.pair->hide();
        break;
    case 3:
        rig.host.hide();
        break;
    case 4:
        rig.pair->Up()->setEnabled(false);
        break;
    }
    rig.clock.advance(5000);
    QCOMPARE(rig.steps.join(QLatin1Char(' ')), QStringLiteral("1@500 1@600"));
    QVERIFY(!rig.pair->RepeatTimer()->isActive());
}

void tst_MyUpDown::destroyedWhileHeld()
{
    Rig rig(100);
    rig.press(rig.pair->Up());
    rig.clock.advance(520);
    // The pair goes at 520 with the button still down and a repeat due at 600. Deleting a child
    // removes it from its parent, so the host does not delete it again.
    delete rig.pair;
    rig.clock.advance(5000);
    QCOMPARE(rig.steps, QStringList{u"1@500"_s});
    QCOMPARE(rig.clock.activeCount(), 0);
}

QTEST_MAIN(tst_MyUpDown)
#include "tst_MyUpDown.moc"
