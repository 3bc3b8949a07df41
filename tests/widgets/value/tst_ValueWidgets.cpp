// The check box, pull-down, number display, adjustable number fields and text entry on a real
// (link-less) unit: what each shows, and the exact entries the user's actions queue.

#include "support/LogCapture.h"
#include "support/UnitSetup.h"
#include "support/ValueTextCases.h"
#include "support/ValueWidgetRig.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/value/ControlCheckBox.h"
#include "widgets/value/ControlEditText.h"
#include "widgets/value/ControlMedAdjNumField.h"
#include "widgets/value/ControlNumField.h"
#include "widgets/value/ControlPullDown.h"
#include "widgets/value/ControlSmallAdjNumField.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

using ValueRig::queued;

namespace {
// Converts the whole entry, so comparing its result also checks the length. queued() yields just
// the leading five bytes, as adjCommit() shows by matching ten hex digits against an entry of 40
// bytes.
QString hexOf(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex());
}

// An adjustable field of either size on a bare unit.
struct AdjRig : ValueRig::BareUnit {
    AdjNumField *w = nullptr;
    // Fills in the control before placing the widget, because the widget takes its caption, unit
    // and first value from it. The casts narrow to the widths the control stores, so callers keep
    // the range and the value within 16 bits. The pui follows the size: 6 for medium, 24 for
    // small.
    AdjRig(bool medium, int d, int min, int max, int value)
    {
        GLControl &c = addControl(5, medium ? 6 : 24);
        c.controlName = QStringLiteral("Delay");
        c.controlUnitName = QStringLiteral("ms");
        c.controlDecimalPlaces = quint8(d);
        c.controlValueMin = qint16(min);
        c.controlValueMax = qint16(max);
        c.controlValueCurrent = qint16(value);
        if (medium)
            w = place<ControlMedAdjNumField>(5);
        else
            w = place<ControlSmallAdjNumField>(5);
    }
    // Replaces the field's text but commits nothing. The caller ends the edit with Return, Enter,
    // Tab or a loss of focus, depending on which path it tests.
    void type(const QString &text)
    {
        QTest::mouseClick(w->ValueField(), Qt::LeftButton, {}, QPoint(5, 5));
        w->ValueField()->selectAll();
        QTest::keyClicks(w->ValueField(), text);
    }
};

// Builds the expected start of a set-value entry: 1a, the number, the value with its high byte
// first, and 00. Going through quint16 keeps sign bits out of the shift: -500 becomes fe0c, so
// control 5 gives 1a05fe0c00.
QString setValue(int number, int value)
{
    const auto v = quint16(qint16(value));
    return QStringLiteral("1a%1%2%3%4")
        .arg(number, 2, 16, QLatin1Char('0'))
        .arg(v >> 8, 2, 16, QLatin1Char('0'))
        .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(0, 2, 16, QLatin1Char('0'));
}
} // namespace

// Tests build a bare unit with no link, so a user's action ends up as an entry in the unit's
// set-control queue and stays there to be inspected. The unit's answer comes when a test calls
// report(), which separates what a widget does by itself from what it does once the unit has
// spoken. The adjustable fields share AdjRig, and most of their tests run for both sizes.
// Throughout, userInput is the guard that keeps reports from overwriting an unfinished edit.
class tst_ValueWidgets : public QObject {
    Q_OBJECT
private slots:
    void checkBox_data();
    void checkBox();
    void checkBoxFollowsOnlyTheUnit();

    void pullDownRowsAndPick();
    void pullDownRefusedPickShowsTheUnitsRow();
    void pullDownLongAndEmptyLists();
    void pullDownSendsOnlyAfterAPress();
    void pullDownDismissedListFollowsTheUnitAgain();

    void numField_data();
    void numField();

    void adjCommit_data();
    void adjCommit();
    void adjTypedTexts_data();
    void adjTypedTexts();
    void adjReturnSendsOnce();
    void adjInvertedRangeIsToldOnce();
    void adjFocusLoss();
    void adjArrows_data();
    void adjArrows();
    void adjHeldArrowTiming_data();
    void adjHeldArrowTiming();
    void adjLayout();

    void editTextCommit_data();
    void editTextCommit();
    void editTextTypingLimit();
    void editTextLongTextIsCutAtACharacter();
    void editTextDisplayStates_data();
    void editTextDisplayStates();
};

// ---- check box ---------------------------------------------------------------------------

void tst_ValueWidgets::checkBox_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("asks");
    QTest::newRow("0 unticked asks for 1") << 0 << false << "1a07000100";
    QTest::newRow("1 ticked asks for 0") << 1 << true << "1a07000000";
    QTest::newRow("-1 ticked") << -1 << true << "1a07000000";
    QTest::newRow("2 ticked") << 2 << true << "1a07000000";
    // Anything other than 0 is ticked and asks for 0. 256 has a low byte of zero, so this row
    // fails if just that byte is looked at.
    QTest::newRow("256 ticked") << 256 << true << "1a07000000";
}

void tst_ValueWidgets::checkBox()
{
    QFETCH(int, value);
    QFETCH(bool, ticked);
    QFETCH(QString, asks);
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(7, 2);
    c.controlName = QStringLiteral("Mute");
    c.controlUnitName = QStringLiteral("On");
    c.controlValueCurrent = qint16(value);
    auto *w = u.place<ControlCheckBox>(7);
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Mute"));
    QCOMPARE(w->CheckBox()->text(), QStringLiteral("On"));
    QCOMPARE(w->CheckBox()->isChecked(), ticked);
    // Placing the widget ticks or unticks the box from code, which must not queue a request.
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
    // Two clicks before an answer, the second released outside the box: two identical entries,
    // and the box itself does not change.
    QTest::mouseClick(w->CheckBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(w->CheckBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w->CheckBox(), Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(u.unit->link().userSetControlQueue().size(), 2);
    for (const QByteArray &e : u.unit->link().userSetControlQueue())
        QCOMPARE(hexOf(e), asks); // exactly five bytes
    // Both entries ask for the opposite of the unit's value and not of the previous click, because
    // the tick stays put until a report changes it.
    QCOMPARE(w->CheckBox()->isChecked(), ticked);
    QVERIFY(!w->userInput);
}

void tst_ValueWidgets::checkBoxFollowsOnlyTheUnit()
{
    ValueRig::BareUnit u;
    u.addControl(3, 2).controlValueCurrent = 0;
    auto *w = u.place<ControlCheckBox>(3);
    // Qt gives a widget the keyboard focus only in an active window, so the window is activated
    // before setFocus().
    QVERIFY(u.activate());
    // The space bar acts as a click: it asks, it does not toggle.
    w->CheckBox()->setFocus();
    QTest::keyClick(w->CheckBox(), Qt::Key_Space);
    QCOMPARE(queued(*u.unit), QStringList{u"1a03000100"_s});
    QVERIFY(!w->CheckBox()->isChecked());
    // One report can tick the box and disable it together. A disabled box is greyed but stays on
    // the page.
    u.report(3, 1, false);
    QVERIFY(w->CheckBox()->isChecked());
    QVERIFY(!w->ControlBox()->isEnabled());
    QVERIFY(!w->CheckBox()->isEnabled());
    QVERIFY(!w->isHidden());
}

// ---- pull-down ---------------------------------------------------------------------------

void tst_ValueWidgets::pullDownRowsAndPick()
{
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(17, 3);
    c.controlName = QStringLiteral("Input");
    // The empty text keeps its own row. Leaving it out would shift "VGA" to row 1, and rows would
    // no longer match the values sent to the unit.
    c.controlValueList = {QStringLiteral("HDMI"), QString(), QStringLiteral("VGA")};
    c.controlValueListCount = 3;
    c.controlValueCurrent = 2;
    auto *w = u.place<ControlPullDown>(17);
    PullDownMenu *p = w->PopupMenu();
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Input"));
    QCOMPARE(p->count(), 3);
    QCOMPARE(p->itemText(0), QStringLiteral("HDMI"));
    QCOMPARE(p->itemText(1), QString());
    QCOMPARE(p->currentIndex(), 2);
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
    // Press, then pick row 1.
    QVERIFY(!w->PopupMenu_MouseDown(3, 3));
    QVERIFY(w->userInput);
    p->setCurrentIndex(1);
    p->hidePopup();
    QCOMPARE(u.unit->link().userSetControlQueue().size(), 1);
    // Control 17 is 11 in hex, and row 1 is sent as the value 1. The whole entry is compared, so
    // it is five bytes long.
    QCOMPARE(hexOf(u.unit->link().userSetControlQueue().first()), QStringLiteral("1a11000100"));
    QVERIFY(!w->userInput);
    // A refresh that moves the selection sends nothing; a value naming no row selects none.
    u.report(17, 0);
    QCOMPARE(p->currentIndex(), 0);
    u.report(17, 7);
    QCOMPARE(p->currentIndex(), -1);
    u.report(17, -3, false);
    QCOMPARE(p->currentIndex(), -1);
    QVERIFY(!w->ControlBox()->isEnabled());
    QCOMPARE(u.unit->link().userSetControlQueue().size(), 1);
}

// A pick the full queue refuses never reaches the unit: the box shows the unit's row again.
void tst_ValueWidgets::pullDownRefusedPickShowsTheUnitsRow()
{
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(17, 3);
    c.controlValueList = {QStringLiteral("HDMI"), QStringLiteral("SDI"), QStringLiteral("VGA")};
    c.controlValueListCount = 3;
    c.controlValueCurrent = 2;
    auto *w = u.place<ControlPullDown>(17);
    // Fills the queue until there is no room left, so that the pick below is refused.
    while (u.unit->link().userSetControlRoom() > 0)
        QVERIFY(u.unit->sendDoIt(3));
    QVERIFY(!w->PopupMenu_MouseDown(3, 3));
    w->PopupMenu()->setCurrentIndex(0);
    w->PopupMenu()->hidePopup();
    // The refused pick had moved the box to row 0. It has to go back to the unit's row 2 by
    // itself, since no report will come to correct it.
    QCOMPARE(w->PopupMenu()->currentIndex(), 2);
    QVERIFY(!w->userInput);
}

void tst_ValueWidgets::pullDownLongAndEmptyLists()
{
    ValueRig::BareUnit u;
    GLControl &big = u.addControl(1, 3);
    for (int i = 0; i < 255; ++i)
        big.controlValueList << QString::number(i);
    // With 255 rows the last index is 254, or fe, so the largest pick still fits in the low value
    // byte.
    big.controlValueListCount = 255;
    GLControl &none = u.addControl(2, 3);
    none.controlValueListCount = 0;
    GLControl &shortList = u.addControl(3, 3);
    shortList.controlValueListCount = 4; // announces more texts than it holds
    shortList.controlValueList = {QStringLiteral("a")};
    auto *w = u.place<ControlPullDown>(1);
    auto *empty = u.place<ControlPullDown>(2);
    auto *cut = u.place<ControlPullDown>(3);
    QCOMPARE(w->PopupMenu()->count(), 255);
    QCOMPARE(empty->PopupMenu()->count(), 0);
    // The announced count decides the number of rows, not the number of texts held, so the list
    // has four rows for its single text.
    QCOMPARE(cut->PopupMenu()->count(), 4);
    w->PopupMenu_MouseDown(0, 0);
    w->PopupMenu()->setCurrentIndex(254);
    // The entry is queued by the change of row itself. The list has not been closed at this point.
    QCOMPARE(queued(*u.unit), QStringList{u"1a0100fe00"_s});
}

void tst_ValueWidgets::pullDownSendsOnlyAfterAPress()
{
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(4, 3);
    c.controlValueList = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    c.controlValueListCount = 3;
    auto *w = u.place<ControlPullDown>(4);
    QVERIFY(u.activate());
    w->PopupMenu()->setFocus();
    // The key moves the selection on screen, but no press came first, so it does not count as a
    // pick and nothing is queued.
    QTest::keyClick(w->PopupMenu(), Qt::Key_Down);
    QCOMPARE(w->PopupMenu()->currentIndex(), 1);
    // The wheel does not pick either.
    QWheelEvent wheel(QPointF(5, 5), w->PopupMenu()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->PopupMenu(), &wheel);
    QCOMPARE(w->PopupMenu()->currentIndex(), 1);
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
    // No edit was begun, so the guard is down and the next report puts the box back on the unit's
    // row.
    u.report(4, 0);
    QCOMPARE(w->PopupMenu()->currentIndex(), 0);
}

void tst_ValueWidgets::pullDownDismissedListFollowsTheUnitAgain()
{
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(4, 3);
    c.controlValueList = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    c.controlValueListCount = 3;
    auto *w = u.place<ControlPullDown>(4);
    QVERIFY(u.activate());
    // A real click opens the list; while it is open the unit's reports wait.
    QTest::mouseClick(w->PopupMenu(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(w->userInput);
    u.report(4, 2);
    QCOMPARE(w->PopupMenu()->currentIndex(), 0);
    // Dismissed without a pick: the edit is over and the unit's state shows.
    w->PopupMenu()->hidePopup();
    QVERIFY(!w->userInput);
    // Row 2 came with the report that was held back while the list was open. Closing the list
    // fetches it from the control, with no second report needed.
    QCOMPARE(w->PopupMenu()->currentIndex(), 2);
    u.report(4, 1, false);
    QCOMPARE(w->PopupMenu()->currentIndex(), 1);
    QVERIFY(!w->ControlBox()->isEnabled());
    // Picking the row already shown sends nothing and ends the edit too.
    u.report(4, 1, true);
    w->PopupMenu_MouseDown(0, 0);
    // Row 1 is current already, so the selection does not change and no pick is seen. It falls to
    // the closing list to end the edit.
    w->PopupMenu()->setCurrentIndex(1);
    w->PopupMenu()->hidePopup();
    QVERIFY(!w->userInput);
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
}

// ---- number display ----------------------------------------------------------------------

void tst_ValueWidgets::numField_data()
{
    // The rows are shared with other value-text tests. Each supplies a raw value, a number of
    // decimal places and the text expected for them.
    GlintarTest::addValueTextRows();
}

void tst_ValueWidgets::numField()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(8, 4);
    c.controlName = QStringLiteral("Level");
    c.controlUnitName = QStringLiteral("dB");
    c.controlDecimalPlaces = quint8(decimals);
    auto *w = u.place<ControlNumField>(8);
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Level"));
    QCOMPARE(w->UnitLabel()->text(), QStringLiteral("dB"));
    QVERIFY(w->ValueField()->isReadOnly());
    w->userInput = true; // never guards this widget
    u.report(8, int(raw), false);
    // Just the beginning is compared, so a row may give the leading digits of a long fraction.
    QVERIFY2(w->ValueField()->text().startsWith(text), qPrintable(w->ValueField()->text()));
    QVERIFY(!w->ControlBox()->isEnabled());
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
}

// ---- adjustable number fields ------------------------------------------------------------

void tst_ValueWidgets::adjCommit_data()
{
    QTest::addColumn<bool>("medium");
    QTest::addColumn<int>("d");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    // The same rows run for the small and the medium field, which must convert, limit and show
    // typed text alike.
    for (bool medium : {false, true}) {
        const char *size = medium ? "medium" : "small";
        // The typed number is multiplied by ten times the decimal places, or by 1 for none, and
        // cut toward zero. 4.35 * 10 = 43.5 gives 43, and 0.29 * 20 = 5.8 gives 5, which reads
        // back as 0.25. -2.7 becomes -2, not -3.
        QTest::addRow("%s d1 4.35 truncates", size) << medium << 1 << "4.35" << 43 << "4.3";
        QTest::addRow("%s d2 1.5 is 30", size) << medium << 2 << "1.5" << 30 << "1.5";
        QTest::addRow("%s d2 0.29 is 5", size) << medium << 2 << "0.29" << 5 << "0.25";
        QTest::addRow("%s d0 2.7 is 2", size) << medium << 0 << "2.7" << 2 << "2";
        QTest::addRow("%s d0 -2.7 is -2", size) << medium << 0 << "-2.7" << -2 << "-2";
        QTest::addRow("%s above the maximum", size) << medium << 0 << "9999" << 500 << "500";
        QTest::addRow("%s below the minimum", size) << medium << 0 << "-9999" << -500 << "-500";
        // A number far too large for the 16-bit value must end at the maximum of 500 and not wrap
        // round. One decimal place shows that as "50".
        QTest::addRow("%s 30 digits", size) << medium << 1 << QString(30, QLatin1Char('8')) << 500 << "50";
        // Text that gives no usable number is sent as 0, which lies inside this range.
        QTest::addRow("%s not a number", size) << medium << 0 << "nan" << 0 << "0";
    }
}

void tst_ValueWidgets::adjCommit()
{
    QFETCH(bool, medium);
    QFETCH(int, d);
    QFETCH(QString, typed);
    QFETCH(int, raw);
    QFETCH(QString, shown);
    // The start value 123 differs from every expected result, so a field that ignored the typed
    // text would fail.
    AdjRig r(medium, d, -500, 500, 123);
    QVERIFY(r.activate());
    r.type(typed);
    QTest::keyClick(r.w->ValueField(), Qt::Key_Return);
    QCOMPARE(queued(*r.unit), QStringList{setValue(5, raw)});
    // These fields queue entries of 40 bytes, unlike the five bytes of the check box and the
    // pull-down. The comparison above covers the first five.
    QCOMPARE(r.unit->link().userSetControlQueue().first().size(), 40);
    // No unit answers here, so the field itself rewrites its text from the limited and truncated
    // value.
    QCOMPARE(r.w->ValueField()->text(), shown);
    QVERIFY(!r.w->userInput);
}

void tst_ValueWidgets::adjTypedTexts_data()
{
    GlintarTest::addTypedTextRows();
}

void tst_ValueWidgets::adjTypedTexts()
{
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(qint64, raw);
    QFETCH(QString, shown);
    for (bool medium : {false, true}) {
        // The range is the whole of 16 bits, so limiting comes into play just at the ends of what
        // the unit can store.
        AdjRig r(medium, decimals, -32768, 32767, 123);
        QVERIFY(r.activate());
        r.type(typed);
        QTest::keyClick(r.w->ValueField(), Qt::Key_Return);
        QCOMPARE(queued(*r.unit), QStringList{setValue(5, int(raw))});
        QCOMPARE(r.w->ValueField()->text(), shown);
    }
}

// A unit that gives a minimum above its maximum: the values are clamped as given, and the log
// says once that the range is wrong, however many widgets show the control.
void tst_ValueWidgets::adjInvertedRangeIsToldOnce()
{
    QStringList lines;
    // The capture is in place before the widgets are, because the warning is logged while they are
    // being placed.
    GlintarTest::LogCapture capture(lines);
    AdjRig r(false, 0, 50, 20, 30);
    (void)r.place<ControlMedAdjNumField>(5, QPoint(0, 80));
    const QStringList told = lines.filter(QStringLiteral("range is wrong"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().startsWith(QStringLiteral("WARN: ")) &&
                 told.front().contains(
                     QStringLiteral("control 5 (Delay) a minimum of 50 above its maximum of 20")),
             qPrintable(told.front()));
    r.type(QStringLiteral("30"));
    QTest::keyClick(r.w->ValueField(), Qt::Key_Return);
    r.type(QStringLiteral("10"));
    QTest::keyClick(r.w->ValueField(), Qt::Key_Return);
    // With the limits crossed, 30 is above the maximum and becomes 20, with no second test against
    // the minimum. 10 is not above the maximum but is below the minimum, so it becomes 50.
    // Swapping the two tests would turn the first result into 50.
    QCOMPARE(queued(*r.unit), (QStringList{setValue(5, 20), setValue(5, 50)}));
}

void tst_ValueWidgets::adjReturnSendsOnce()
{
    AdjRig r(true, 1, -500, 500, 123);
    auto *elsewhere = new QLineEdit(&r.window); // where the Tab key takes the focus
    elsewhere->move(0, 100);
    QVERIFY(r.activate());
    QCOMPARE(r.w->ValueField()->text(), QStringLiteral("12.3"));
    r.type(QStringLiteral("7"));
    // Key_Enter with the keypad modifier is the Enter key of the number pad, which has to commit
    // just as Return does.
    QTest::keyClick(r.w->ValueField(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(queued(*r.unit), QStringList{setValue(5, 70)});
    // Enter commits and also drops the focus. That loss of focus must not commit again, which is
    // why the queue holds a single entry.
    QVERIFY(!r.window.focusWidget());
    // Tab moves on, and that focus loss commits once.
    r.type(QStringLiteral("8"));
    QTest::keyClick(r.w->ValueField(), Qt::Key_Tab);
    QCOMPARE(queued(*r.unit), (QStringList{setValue(5, 70), setValue(5, 80)}));
}

void tst_ValueWidgets::adjFocusLoss()
{
    AdjRig r(false, 3, -500, 500, 1);
    QVERIFY(r.activate());
    // In and out without typing sends the value shown, even one with no short decimal form.
    QTest::mouseClick(r.w->ValueField(), Qt::LeftButton, {}, QPoint(5, 5));
    r.report(5, 40); // the edit is guarded: the field keeps its text
    // Three places divide by 30, so raw 1 shows as 0.03333333. The report of 40 is held back
    // because the click has begun an edit.
    QCOMPARE(r.w->ValueField()->text(), QStringLiteral("0.03333333"));
    r.w->ValueField()->clearFocus();
    // Multiplying the shown text by 30 gives 0.9999999, and plain truncation would send 0. The
    // entry must carry the raw 1 the text came from.
    QCOMPARE(queued(*r.unit), QStringList{setValue(5, 1)});
    // Not while the unit loads its cached menus: the typed text stays and stays guarded.
    r.unit->link().ClearUserSetCntlQueue();
    GlintarTest::setUp(*r.unit,
                       [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = 1; });
    r.type(QStringLiteral("2"));
    r.w->ValueField()->clearFocus();
    QVERIFY(r.unit->link().userSetControlQueue().isEmpty());
    r.report(5, 60);
    QCOMPARE(r.w->ValueField()->text(), QStringLiteral("2"));
    QVERIFY(r.w->userInput);
}

void tst_ValueWidgets::adjArrows_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("sent");
    QTest::newRow("up") << 10 << 1 << 11;
    QTest::newRow("down") << 10 << 0 << 9;
    // At a limit the step is still sent, with the value held at the limit. The click is not
    // swallowed.
    QTest::newRow("up at the maximum") << 20 << 1 << 20;
    QTest::newRow("down at the minimum") << -20 << 0 << -20;
    // 1 steps up and anything else steps down by one. The size of the delta is not used, so -4
    // gives 9 and not 6.
    QTest::newRow("any other delta steps down") << 10 << -4 << 9;
}

void tst_ValueWidgets::adjArrows()
{
    QFETCH(int, value);
    QFETCH(int, delta);
    QFETCH(int, sent);
    AdjRig r(false, 0, -20, 20, value);
    // The guard is raised by hand, standing for an edit in progress that the step has to finish.
    r.w->userInput = true;
    r.w->MyUpDown1_ValueChange(delta);
    QCOMPARE(queued(*r.unit), QStringList{setValue(5, sent)});
    QVERIFY(!r.w->userInput); // the step ends any edit
}

void tst_ValueWidgets::adjHeldArrowTiming_data()
{
    QTest::addColumn<bool>("medium");
    QTest::addColumn<int>("steps");
    // Repeats begin at 500 and then come every 100 for the small field and every 50 for the medium
    // one. Letting go adds one more step, giving 3 and 5 entries at a release after 650.
    QTest::newRow("small: 500, 600 and release at 650") << false << 2 + 1;
    QTest::newRow("medium: 500, 550, 600, 650 and release") << true << 4 + 1;
}

void tst_ValueWidgets::adjHeldArrowTiming()
{
    QFETCH(bool, medium);
    QFETCH(int, steps);
    AdjRig r(medium, 0, -100, 100, 10);
    QCOMPARE(r.w->MyUpDown1()->repeatRate, qint64(medium ? 50 : 100));
    QTest::mousePress(r.w->MyUpDown1()->Up(), Qt::LeftButton, {}, QPoint(7, 7));
    // The rig's timers move only when told to, so the number of repeats does not depend on how
    // fast the machine runs.
    r.timers.advance(650);
    QTest::mouseRelease(r.w->MyUpDown1()->Up(), Qt::LeftButton, {}, QPoint(7, 7));
    // Until the unit answers, every step starts from the same text.
    QCOMPARE(queued(*r.unit), QStringList(steps, setValue(5, 11)));
}

void tst_ValueWidgets::adjLayout()
{
    AdjRig s(false, 0, 0, 10, 3);
    AdjRig m(true, 0, 0, 10, 3);
    QCOMPARE(s.w->size(), QSize(79, 70));
    QCOMPARE(m.w->size(), QSize(164, 70));
    QCOMPARE(s.w->ValueField()->geometry(), QRect(7, 25, 48, 20));
    QCOMPARE(m.w->ValueField()->geometry(), QRect(8, 30, 62, 22));
    QCOMPARE(s.w->MyUpDown1()->pos(), QPoint(58, 21));
    QCOMPARE(m.w->MyUpDown1()->pos(), QPoint(73, 27));
    QCOMPARE(s.w->UnitLabel()->text(), QStringLiteral("ms"));
    QCOMPARE(s.w->ControlBox()->title(), QStringLiteral("Delay"));
    // Disabling reaches the field and the arrows, while the text still follows the value in the
    // same report.
    s.report(5, 4, false);
    QVERIFY(!s.w->ValueField()->isEnabled());
    QVERIFY(!s.w->MyUpDown1()->isEnabled());
    QCOMPARE(s.w->ValueField()->text(), QStringLiteral("4"));
}

// ---- text entry --------------------------------------------------------------------------

void tst_ValueWidgets::editTextCommit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("how"); // 0 Return, 1 Enter, 2 Tab, 3 focus loss while loading
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("storedAfter");
    // The expected entry shows its first five bytes: 1d, control number 2 and the letters "Foy".
    QTest::newRow("Return after an edit") << "Stage"
                                          << "Foyer" << 0 << QStringList{u"1d02466f79"_s} << "Foyer";
    QTest::newRow("Enter after an edit") << "Stage"
                                         << "Foyer" << 1 << QStringList{u"1d02466f79"_s} << "Foyer";
    QTest::newRow("Tab after an edit") << "Stage"
                                       << "Foyer" << 2 << QStringList{u"1d02466f79"_s} << "Foyer";
    QTest::newRow("same text") << "Stage"
                               << "Stage" << 0 << QStringList{} << "Stage";
    // The new text is compared with the stored one without regard to case. Nothing is sent and the
    // stored text stays "abc", although the field goes on showing "ABC".
    QTest::newRow("only the letter case differs") << "abc"
                                                  << "ABC" << 0 << QStringList{} << "abc";
    // Clearing the text is a real change and is sent as a string of zero bytes.
    QTest::newRow("emptied") << "Stage"
                             << "" << 0 << QStringList{u"1d02000000"_s} << "";
    QTest::newRow("leaving while loading sends nothing") << "Stage"
                                                         << "Foyer" << 3 << QStringList{} << "Stage";
}

void tst_ValueWidgets::editTextCommit()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, how);
    QFETCH(QStringList, sent);
    QFETCH(QString, storedAfter);
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(2, 10);
    c.controlName = QStringLiteral("Title");
    c.controlString = stored;
    auto *w = u.place<ControlEditText>(2);
    auto *elsewhere = new QLineEdit(&u.window); // where the Tab key takes the focus
    elsewhere->move(0, 100);
    QVERIFY(u.activate());
    QCOMPARE(w->ControlStringField()->text(), stored);
    QTest::mouseClick(w->ControlStringField(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(w->userInput);
    w->ControlStringField()->selectAll();
    // Deletes the selection first, so the row with an empty typed text still empties the field.
    // keyClicks() with an empty string would leave the selected text in place.
    QTest::keyClick(w->ControlStringField(), Qt::Key_Backspace);
    QTest::keyClicks(w->ControlStringField(), typed);
    // Loading starts after the typing and before the field is left, so it is the commit that gets
    // held back and not the edit.
    if (how == 3)
        GlintarTest::setUp(
            *u.unit, [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = 1; });
    if (how == 0)
        QTest::keyClick(w->ControlStringField(), Qt::Key_Return);
    else if (how == 1)
        QTest::keyClick(w->ControlStringField(), Qt::Key_Enter, Qt::KeypadModifier);
    else
        QTest::keyClick(w->ControlStringField(), Qt::Key_Tab);
    QCOMPARE(queued(*u.unit), sent);
    // The control's stored text changes at the commit, with no answer from the unit.
    QCOMPARE(c.controlString, storedAfter);
    QCOMPARE(w->ControlStringField()->text(), typed); // a consumed Return types nothing
    // When the commit is held back the guard stays up, so the typed text is not overwritten by a
    // later refresh.
    QCOMPARE(w->userInput, how == 3);
    // Return and Enter take the focus out of the window altogether, whereas Tab hands it to the
    // other field.
    if (how < 2)
        QVERIFY(!u.window.focusWidget());
}

void tst_ValueWidgets::editTextTypingLimit()
{
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(2, 10);
    c.controlString = QStringLiteral("A text longer than nineteen");
    auto *w = u.place<ControlEditText>(2);
    ValueTextField *f = w->ControlStringField();
    // A text the unit set is shown whole, and can be shortened.
    QCOMPARE(f->text(), c.controlString);
    f->end(false);
    QTest::keyClick(f, Qt::Key_Backspace);
    QCOMPARE(f->text(), QStringLiteral("A text longer than ninetee"));
    // The limit of 19 characters applies to typing. The text still has 26 after the Backspace, so
    // one more character is refused without cutting what is there.
    QTest::keyClick(f, Qt::Key_X); // but not lengthened
    QCOMPARE(f->text(), QStringLiteral("A text longer than ninetee"));
    f->clear();
    QTest::keyClicks(f, QStringLiteral("12345678901234567890"));
    // Twenty digits are typed and the last one is refused.
    QCOMPARE(f->text(), QStringLiteral("1234567890123456789"));
}

void tst_ValueWidgets::editTextLongTextIsCutAtACharacter()
{
    // 19 euro signs are 57 bytes; the set-string message takes 37: the cut lands on a
    // character boundary (36 bytes, 12 signs).
    VorloCore::setDebugLogSink([](const QString &) {});
    ValueRig::BareUnit u;
    u.addControl(2, 10);
    auto *w = u.place<ControlEditText>(2);
    QVERIFY(u.activate());
    QTest::mouseClick(w->ControlStringField(), Qt::LeftButton, {}, QPoint(5, 5));
    for (int i = 0; i < 19; ++i) {
        // The key code is 0 and the event carries the character as its text, because the euro sign
        // is outside the Latin characters that keyClick() takes.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x20AC)));
        QApplication::sendEvent(w->ControlStringField(), &press);
    }
    QCOMPARE(w->ControlStringField()->text().size(), 19);
    QTest::keyClick(w->ControlStringField(), Qt::Key_Return);
    QCOMPARE(u.unit->link().userSetControlQueue().size(), 1);
    const QByteArray m = u.unit->link().userSetControlQueue().first();
    QCOMPARE(m.size(), 40);
    // The text begins after the two bytes for the message code and the control number. Twelve
    // signs fill 36 of the 37 bytes and the last one is zero. A thirteenth sign would need 39
    // bytes and would have to be split.
    QCOMPARE(m.mid(2, 37), QString(12, QChar(0x20AC)).toUtf8() + QByteArray(1, '\0'));
    VorloCore::setDebugLogSink({});
}

void tst_ValueWidgets::editTextDisplayStates_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::newRow("0 enabled") << 0 << true << true;
    QTest::newRow("1 disabled") << 1 << false << true;
    QTest::newRow("2 hidden") << 2 << false << false;
    // The test puts the widget in state 1 beforehand, so "as it was" means disabled and visible.
    QTest::newRow("3 leaves it as it was") << 3 << false << true;
}

void tst_ValueWidgets::editTextDisplayStates()
{
    QFETCH(int, display);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(2, 10);
    c.controlString = QStringLiteral("one");
    auto *w = u.place<ControlEditText>(2);
    c.controlDisplay = 1; // the state before
    w->UpdateDisplay();
    // With the guard up, the refresh below must apply the display state and still leave the text
    // alone.
    w->userInput = true;
    c.controlDisplay = display;
    c.controlString = QStringLiteral("two");
    c.controlEnabled = !enabled; // has no effect here
    w->UpdateDisplay();
    QCOMPARE(w->ControlBox()->isEnabled(), enabled);
    // isHidden() reports the widget's own setting. isVisible() would also depend on whether the
    // window around it is shown.
    QCOMPARE(!w->isHidden(), visible);
    QCOMPARE(w->ControlStringField()->text(), QStringLiteral("one")); // the edit is kept
    // Once the guard is down the same call picks up "two", so the text was held back and not lost.
    w->userInput = false;
    w->UpdateDisplay();
    QCOMPARE(w->ControlStringField()->text(), QStringLiteral("two"));
}

QTEST_MAIN(tst_ValueWidgets)
#include "tst_ValueWidgets.moc"
