// The pull-down worked the way a user works it: the list opened by a click and a row picked
// in the open list. Qt decides the order in which the list closes and the row changes; a
// widget that calls its own handlers in another order passes its other tests and still loses
// the user's pick.

#include "support/ValueWidgetRig.h"
#include "widgets/value/ControlPullDown.h"

#include <QAbstractItemView>

using namespace Qt::StringLiterals;

using ValueRig::queued;

class tst_ValueWidgetsByHand : public QObject {
    Q_OBJECT
private slots:
    void pullDownPickInTheOpenList_data();
    void pullDownPickInTheOpenList();
};

void tst_ValueWidgetsByHand::pullDownPickInTheOpenList_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("key");           // the key that closes the list
    QTest::addColumn<int>("unitMeanwhile"); // a value the unit reports while the list is open, or -1
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("shown"); // the row shown once the list has closed
    QTest::newRow("another row") << 1 << int(Qt::Key_Return) << -1 << QStringList{u"1a11000100"_s} << 1;
    QTest::newRow("the last row") << 2 << int(Qt::Key_Return) << -1 << QStringList{u"1a11000200"_s} << 2;
    QTest::newRow("the row shown") << 0 << int(Qt::Key_Return) << -1 << QStringList{} << 0;
    QTest::newRow("moved, then dismissed") << 1 << int(Qt::Key_Escape) << -1 << QStringList{} << 0;
    QTest::newRow("dismissed, the unit moved") << 1 << int(Qt::Key_Escape) << 2 << QStringList{} << 2;
    // The row shown before opening, picked after the unit moved away from it, is a change.
    QTest::newRow("the unit moved, the old row kept")
        << 0 << int(Qt::Key_Return) << 2 << QStringList{u"1a11000000"_s} << 0;
    QTest::newRow("the unit moved to the row picked") << 2 << int(Qt::Key_Return) << 2 << QStringList{} << 2;
}

void tst_ValueWidgetsByHand::pullDownPickInTheOpenList()
{
    QFETCH(int, downs);
    QFETCH(int, key);
    QFETCH(int, unitMeanwhile);
    QFETCH(QStringList, expected);
    QFETCH(int, shown);
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(17, 3);
    c.controlValueList = {QStringLiteral("HDMI"), QStringLiteral("SDI"), QStringLiteral("VGA")};
    c.controlValueListCount = 3;
    auto *w = u.place<ControlPullDown>(17);
    QVERIFY(u.activate());

    QTest::mouseClick(w->PopupMenu(), Qt::LeftButton, {}, QPoint(10, 10));
    QAbstractItemView *list = w->PopupMenu()->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    if (unitMeanwhile >= 0) {
        u.report(17, unitMeanwhile);
        QCOMPARE(w->PopupMenu()->currentIndex(), 0); // waits while the list is open
    }
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key(key));

    QVERIFY(!list->window()->isVisible());
    // Qt closes the list before it sets the picked row; the pick must still count as the user's.
    QCOMPARE(w->PopupMenu()->currentIndex(), shown);
    QCOMPARE(queued(*u.unit), expected);
    QVERIFY(!w->userInput);
    // Once the event loop has run, a row change without a press is no pick any more.
    QCoreApplication::processEvents();
    w->PopupMenu()->setFocus();
    QTest::keyClick(w->PopupMenu(), shown == 2 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(queued(*u.unit), expected);
    // The unit's answer (here: it refused and kept row 0) shows.
    u.report(17, 0);
    QCOMPARE(w->PopupMenu()->currentIndex(), 0);
}

QTEST_MAIN(tst_ValueWidgetsByHand)
#include "tst_ValueWidgetsByHand.moc"
