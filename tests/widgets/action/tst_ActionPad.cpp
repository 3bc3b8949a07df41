// The action pad on a real (link-less) unit with the manual clock: the repeat's counts and
// period while an arrow is held, what a release keeps and drops in the unit's queue, drag-off,
// a press that ends without a release, the limit buttons and "Default".

#include "support/ValueWidgetRig.h"

#include "platform/picturebutton/PictureButton.h"
#include "widgets/action/ControlAction2D.h"
#include "widgets/blocks/BlockTimer.h"

#include <QGroupBox>

using namespace Qt::StringLiterals;

using ValueRig::queued;

namespace {

// [1A][n][code][count][08] as the queue helper writes it.
QString pad(int n, int code, int count)
{
    return QStringLiteral("1a%1%2%3%4")
        .arg(n, 2, 16, QLatin1Char('0'))
        .arg(code, 2, 16, QLatin1Char('0'))
        .arg(count, 2, 16, QLatin1Char('0'))
        .arg(8, 2, 16, QLatin1Char('0'));
}

struct PadRig : ValueRig::BareUnit {
    ControlAction2D *padWidget = nullptr;
    explicit PadRig(int number = 200)
    {
        GLControl &c = addControl(number, 22);
        c.controlName = QStringLiteral("Pan & Tilt");
        padWidget = place<ControlAction2D>(number);
    }
    void press(PictureButton *b) { QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5)); }
    void release(PictureButton *b, QPoint at = QPoint(5, 5))
    {
        QTest::mouseRelease(b, Qt::LeftButton, {}, at);
    }
};

} // namespace

class tst_ActionPad : public QObject {
    Q_OBJECT
private slots:
    void buttonsAndOpening();
    void holdCountsAndPeriod();
    void longHoldStaysAtFifteen();
    void quickClickSendsTheReleaseOnly();
    void releaseDropsOnlyOwnRepeats();
    void dragOffKeepsRepeating();
    void abandonedPressRunsTheRelease_data();
    void abandonedPressRunsTheRelease();
    void limitButtonsAndDefault();
    void noOwnerQueuesNothing();
};

void tst_ActionPad::buttonsAndOpening()
{
    PadRig rig;
    ControlAction2D *p = rig.padWidget;
    QCOMPARE(p->size(), QSize(164, 151));
    QCOMPARE(p->ControlBox()->title(), QStringLiteral("Pan && Tilt"));
    const QList<std::pair<int, QRect>> arrows{{8, QRect(66, 41, 32, 32)},
                                              {4, QRect(66, 89, 32, 32)},
                                              {2, QRect(28, 64, 32, 32)},
                                              {1, QRect(104, 64, 32, 32)}};
    for (const auto &[code, place] : arrows) {
        QVERIFY(p->Action2D(code));
        QCOMPARE(p->Action2D(code)->geometry(), place);
        QVERIFY(p->Action2D(code)->text().isEmpty());
        QVERIFY(!p->Action2D(code)->icon().isNull());
    }
    const QList<std::pair<int, QRect>> limits{{19, QRect(66, 20, 32, 15)},
                                              {18, QRect(66, 127, 32, 15)},
                                              {17, QRect(7, 64, 15, 32)},
                                              {16, QRect(142, 64, 15, 32)}};
    for (const auto &[code, place] : limits)
        QCOMPARE(p->ExtraAction2D(code)->geometry(), place);
    QCOMPARE(p->Default(20)->geometry(), QRect(113, 127, 44, 15));
    QCOMPARE(p->Default(20)->text(), QStringLiteral("Default"));
    // An index of another set, or none, finds nothing.
    QVERIFY(!p->Action2D(3));
    QVERIFY(!p->Action2D(16));
    QVERIFY(!p->ExtraAction2D(8));
    QVERIFY(!p->Default(1));
    // Made in the pad's order: 4, 2, 1, 16, 17, 19, 18, 20, 8.
    QStringList order;
    for (QObject *o : p->ControlBox()->children())
        order << o->objectName();
    QCOMPARE(order, (QStringList{u"Action2D4"_s, u"Action2D2"_s, u"Action2D1"_s, u"ExtraAction2D16"_s,
                                 u"ExtraAction2D17"_s, u"ExtraAction2D19"_s, u"ExtraAction2D18"_s,
                                 u"Default20"_s, u"Action2D8"_s}));
    QVERIFY(!p->IncrementTimer()->isActive());
    // Disabled on the unit: every button follows the box; enabled again, they come back.
    rig.report(200, 0, false);
    QVERIFY(!p->Action2D(8)->isEnabled() && !p->Default(20)->isEnabled());
    rig.report(200, 0, true);
    QVERIFY(p->Action2D(8)->isEnabled() && p->ExtraAction2D(17)->isEnabled());
    QVERIFY(queued(*rig.unit).isEmpty());
}

void tst_ActionPad::holdCountsAndPeriod()
{
    PadRig rig;
    PictureButton *up = rig.padWidget->Action2D(ControlAction2D::kUp);
    rig.press(up);
    QCOMPARE(rig.padWidget->IncrementTimer()->interval(), 500);
    rig.timers.advance(499);
    QVERIFY(queued(*rig.unit).isEmpty());
    rig.timers.advance(1);
    QCOMPARE(queued(*rig.unit), QStringList{pad(200, 8, 1)});
    QCOMPARE(rig.padWidget->IncrementTimer()->interval(), 100);
    rig.timers.advance(700); // 600 to 1200 ms: counts 2 to 8
    QStringList expected;
    for (int count = 1; count <= 8; ++count)
        expected << pad(200, 8, count);
    QCOMPARE(queued(*rig.unit), expected);
    rig.release(up);
    QVERIFY(!rig.padWidget->IncrementTimer()->isActive());
    // The repeats not yet sent are gone; the release is what the unit gets next.
    QCOMPARE(queued(*rig.unit), QStringList{pad(200, 8, 0)});
    rig.timers.advance(1000);
    QCOMPARE(queued(*rig.unit).size(), 1);
}

void tst_ActionPad::longHoldStaysAtFifteen()
{
    PadRig rig;
    rig.press(rig.padWidget->Action2D(ControlAction2D::kRight));
    rig.timers.advance(500 + 100 * 19); // 20 ticks
    const QStringList q = queued(*rig.unit);
    QCOMPARE(q.size(), 20);
    QCOMPARE(q.at(14), pad(200, 1, 15));
    QCOMPARE(q.last(), pad(200, 1, 15));
    QCOMPARE(rig.padWidget->mouseDownCounter, qint64(20));
}

void tst_ActionPad::quickClickSendsTheReleaseOnly()
{
    PadRig rig;
    QTest::mouseClick(rig.padWidget->Action2D(ControlAction2D::kRight), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(queued(*rig.unit), QStringList{pad(200, 1, 0)});
    // The bytes: [1A][C8][01][00][08], five and no more.
    QCOMPARE(rig.unit->link().userSetControlQueue().first(), QByteArray::fromHex("1ac8010008"));
}

void tst_ActionPad::releaseDropsOnlyOwnRepeats()
{
    PadRig rig;
    GLControl &other = rig.addControl(7, 0);
    Q_UNUSED(other);
    const QByteArray slider = QByteArray::fromHex("1a07002a00");
    const QByteArray doIt = QByteArray::fromHex("1a05000000");
    // Another pad's repeat with the same code, and this pad's other arrow: both stay.
    const QByteArray otherPad = QByteArray::fromHex("1a09080308");
    const QByteArray ownLeft = QByteArray::fromHex("1ac8020208");
    for (const QByteArray &entry : {slider, otherPad, ownLeft})
        QVERIFY(rig.unit->link().queueUserSetControl(entry));
    PictureButton *up = rig.padWidget->Action2D(ControlAction2D::kUp);
    rig.press(up);
    rig.timers.advance(600);
    QVERIFY(rig.unit->link().queueUserSetControl(doIt));
    rig.timers.advance(100);
    rig.release(up);
    QCOMPARE(queued(*rig.unit), (QStringList{u"1a07002a00"_s, u"1a09080308"_s, u"1ac8020208"_s,
                                             u"1a05000000"_s, pad(200, 8, 0)}));
}

void tst_ActionPad::dragOffKeepsRepeating()
{
    PadRig rig;
    PictureButton *left = rig.padWidget->Action2D(ControlAction2D::kLeft);
    rig.press(left);
    QTest::mouseMove(left, QPoint(300, 300));
    rig.timers.advance(800);
    QCOMPARE(queued(*rig.unit).size(), 4);
    QVERIFY(rig.padWidget->IncrementTimer()->isActive());
    // Released far away: the release of that arrow all the same, and the repeat ends.
    rig.release(left, QPoint(300, 300));
    QCOMPARE(queued(*rig.unit), QStringList{pad(200, 2, 0)});
    QVERIFY(!rig.padWidget->IncrementTimer()->isActive());
}

void tst_ActionPad::abandonedPressRunsTheRelease_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the unit disables the control") << "disable";
    QTest::newRow("the pad is hidden (a unit switch)") << "hide";
    QTest::newRow("the panel closes") << "delete";
}

void tst_ActionPad::abandonedPressRunsTheRelease()
{
    QFETCH(QString, how);
    PadRig rig;
    QVERIFY(rig.activate());
    PictureButton *down = rig.padWidget->Action2D(ControlAction2D::kDown);
    rig.press(down);
    rig.timers.advance(600);
    QCOMPARE(queued(*rig.unit).size(), 2);
    if (how == QLatin1String("disable")) {
        rig.report(200, 0, false);
    } else if (how == QLatin1String("hide")) {
        rig.padWidget->hide();
    } else {
        delete rig.padWidget;
        rig.padWidget = nullptr;
    }
    QCOMPARE(queued(*rig.unit), QStringList{pad(200, 4, 0)});
    QCOMPARE(rig.timers.activeCount(), 0);
    rig.timers.advance(1000);
    QCOMPARE(queued(*rig.unit).size(), 1);
}

void tst_ActionPad::limitButtonsAndDefault()
{
    PadRig rig;
    QVERIFY(rig.unit->link().queueUserSetControl(QByteArray::fromHex("1a07002a00")));
    for (const int code : {16, 17, 18, 19}) {
        PictureButton *b = rig.padWidget->ExtraAction2D(code);
        rig.press(b);
        QCOMPARE(rig.padWidget->activeButton, qint64(code));
        QVERIFY(!rig.padWidget->IncrementTimer()->isActive());
        QCOMPARE(queued(*rig.unit).size(), 1 + code - 16); // nothing on the press
        rig.release(b);
    }
    QCOMPARE(queued(*rig.unit), (QStringList{u"1a07002a00"_s, pad(200, 16, 0), pad(200, 17, 0),
                                             pad(200, 18, 0), pad(200, 19, 0)}));
    rig.unit->link().ClearUserSetCntlQueue();
    QTest::mouseClick(rig.padWidget->Default(20), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(queued(*rig.unit), QStringList{pad(200, 20, 0)});
    QCOMPARE(rig.padWidget->activeButton, qint64(19)); // left as it was
    // A press on Default released off the button is no click.
    rig.press(rig.padWidget->Default(20));
    rig.release(rig.padWidget->Default(20), QPoint(100, 5));
    QCOMPARE(queued(*rig.unit).size(), 1);
}

void tst_ActionPad::noOwnerQueuesNothing()
{
    Blocks::ManualTimerSource timers;
    Blocks::ManualInputState input;
    ControlAction2D p(nullptr, {&timers, &input});
    p.Event_Open();
    QCOMPARE(p.ControlBox()->title(), QStringLiteral("Control Name"));
    p.show();
    QTest::mousePress(p.Action2D(1), Qt::LeftButton, {}, QPoint(5, 5));
    timers.advance(1000);
    QTest::mouseRelease(p.Action2D(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(p.mouseDownCounter, qint64(6));
    QVERIFY(!p.IncrementTimer()->isActive());
}

QTEST_MAIN(tst_ActionPad)
#include "tst_ActionPad.moc"
