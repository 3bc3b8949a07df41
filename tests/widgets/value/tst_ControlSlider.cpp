// The slider widget on a real (link-less) unit: what it shows, the default mark it paints, and
// the set-value messages the user's edits queue.

#include "support/UnitSetup.h"
#include "support/ValueTextCases.h"
#include "support/ValueWidgetRig.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/UltimateSlider.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/value/ControlSlider.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionSlider>

using ValueRig::queued;

namespace {

// Opens a ControlSlider on control 7 of a unit and exercises it from both sides. Reports from the
// unit change the record and refresh the widget, while typing, arrows, the default button and
// slider moves queue set-value messages that are compared with msg(). Tests that need real focus
// call activate() before typeInto(). Repeats and delayed slider entries run on the rig's timers,
// so nothing happens there until a test advances them.
struct Rig : ValueRig::BareUnit {
    ControlSlider *w = nullptr;

    // The record is filled before the widget is placed, because the slider takes its range at
    // opening and does not follow later changes. Range, value and default are narrowed to 16 bits,
    // so arguments must lie within -32768 to 32767.
    Rig(int d, int min, int max, int value, int def = 0)
    {
        GLControl &c = addControl(7, 0);
        c.controlName = QStringLiteral("Brightness");
        c.controlUnitName = QStringLiteral("%");
        c.controlDecimalPlaces = quint8(d);
        c.controlValueMin = qint16(min);
        c.controlValueMax = qint16(max);
        c.controlValueCurrent = qint16(value);
        c.controlValueDefault = qint16(def);
        c.controlString = QStringLiteral("ignored");
        w = place<ControlSlider>(7, QPoint(10, 10));
    }
    // This is the very record the widget's myControl points to, so a write through the reference
    // changes what the widget works from at its next refresh.
    GLControl &record() { return *unit->GLControls()[7]; }
    ValueTextField *field() { return w->ValueField(); }

    // The click gives the field focus as a user would, and selecting everything makes the typed
    // text replace the old value.
    void typeInto(const QString &text)
    {
        QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(5, 5));
        field()->selectAll();
        // With an empty text keyClicks sends nothing, so Backspace has to delete the selection to
        // leave the field blank.
        if (text.isEmpty())
            QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
    }
    // Asks the slider's style where the handle is for the current position, so a press lands on
    // the thumb whatever style is active. The point is in the slider's own coordinates.
    QPoint thumb() const
    {
        QStyleOptionSlider opt;
        opt.initFrom(w->mySlider());
        opt.orientation = Qt::Horizontal;
        opt.minimum = w->mySlider()->minimum();
        opt.maximum = w->mySlider()->maximum();
        opt.sliderPosition = w->mySlider()->sliderPosition();
        opt.sliderValue = w->mySlider()->value();
        opt.subControls = QStyle::SC_All;
        return w->mySlider()
            ->style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, w->mySlider())
            .center();
    }
};

// Builds the expected message as hex text: 1a, the control number, the value as 16-bit two's
// complement with the high byte first, then the flag. msg(7, 123) gives 1a07007b00 and msg(7, -5)
// gives 1a07fffb00.
QString msg(int number, int value, int flag = 0)
{
    const auto v = quint16(qint16(value));
    return QStringLiteral("1a%1%2%3%4")
        .arg(number, 2, 16, QLatin1Char('0'))
        .arg(v >> 8, 2, 16, QLatin1Char('0'))
        .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(flag, 2, 16, QLatin1Char('0'));
}

QImage renderWidget(QWidget *w)
{
    QImage img(w->size(), QImage::Format_RGB32);
    // Starts from a colour that no test searches for, so a pixel left unpainted cannot pass for a
    // tick or a mark.
    img.fill(0x123456);
    w->render(&img);
    return img;
}

// Lists the x positions in row y that have exactly this colour. The alpha byte is masked off
// because pixel() returns it set, and 0xFF777777 would not equal 0x777777.
QList<int> columnsWith(const QImage &img, int y, QRgb colour)
{
    QList<int> xs;
    for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == colour)
            xs << x;
    return xs;
}

} // namespace

// The first slots check what the widget shows for a record and its reports; the later ones, from
// commit on, check what each kind of user action queues.
class tst_ControlSlider : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheRecord();
    void valueText_data();
    void valueText();
    void refreshWhileEditingKeepsTheText();
    void disabledControlDisablesTheBox();
    void rangeIsTakenOnlyAtOpening();
    void defaultMark_data();
    void defaultMark();
    void defaultMarkPaintsUnderTheSlider();

    void commit_data();
    void commit();
    void typedTexts_data();
    void typedTexts();
    void returnCommitsOnceAndDropsFocus();
    void focusLossPolicy_data();
    void focusLossPolicy();
    void untouchedFieldSendsWhatItShows();
    void defaultButtonSendsUnclamped();
    void arrows_data();
    void arrows();
    void heldArrowRepeatsTheSameValue();
    void sliderEntries_data();
    void sliderEntries();
    void wheelDoesNothing();
};

// Raw 255 with one decimal shows as 25.5, while the slider keeps the raw number. Opening must
// neither queue a message nor mark the widget as being edited.
void tst_ControlSlider::opensWithTheRecord()
{
    Rig r(1, -100, 300, 255, 5);
    QCOMPARE(r.w->size(), QSize(510, 70));
    QCOMPARE(r.w->ControlBox()->title(), QStringLiteral("Brightness"));
    QCOMPARE(r.w->UnitLabel()->text(), QStringLiteral("%"));
    QCOMPARE(r.w->mySlider()->minimum(), -100);
    QCOMPARE(r.w->mySlider()->maximum(), 300);
    QCOMPARE(r.w->mySlider()->value(), 255);
    QCOMPARE(r.field()->text(), QStringLiteral("25.5"));
    QCOMPARE(r.w->MyUpDownAdj()->repeatRate, qint64(100));
    QCOMPARE(r.w->mySlider()->EntryTimeOut, 650);
    QVERIFY(!r.w->mySlider()->hasTracking());
    QCOMPARE(r.w->myControl.get(), &r.record());
    QVERIFY(!r.w->userInput);
    QVERIFY(queued(*r.unit).isEmpty());
}

void tst_ControlSlider::valueText_data()
{
    GlintarTest::addValueTextRows();
}

void tst_ControlSlider::valueText()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The range covers all 16-bit values, so the slider can hold each reported raw number without
    // clamping it.
    Rig r(decimals, -32768, 32767, 0);
    r.report(7, int(raw));
    QCOMPARE(r.field()->text(), text);
    QCOMPARE(r.w->mySlider()->value(), int(raw));
    QVERIFY(queued(*r.unit).isEmpty());
}

// While userInput is set, a report moves the slider and the enabled state but leaves the typed
// text alone. The report also disables the box around the focused field, and the focus lost that
// way must not commit 42.
void tst_ControlSlider::refreshWhileEditingKeepsTheText()
{
    Rig r(0, 0, 100, 10);
    QVERIFY(r.activate());
    r.typeInto(QStringLiteral("42"));
    QVERIFY(r.w->userInput);
    r.report(7, 60, false);
    QCOMPARE(r.w->mySlider()->value(), 60);
    QVERIFY(!r.w->ControlBox()->isEnabled());
    QCOMPARE(r.field()->text(), QStringLiteral("42"));
    QVERIFY(queued(*r.unit).isEmpty());
}

// One report switches the group box, and its children follow. The widget stays visible, and a
// later report enables it again.
void tst_ControlSlider::disabledControlDisablesTheBox()
{
    Rig r(0, 0, 100, 10);
    r.report(7, 10, false);
    QVERIFY(!r.w->ControlBox()->isEnabled());
    QVERIFY(!r.w->mySlider()->isEnabled());
    QVERIFY(!r.field()->isEnabled());
    QVERIFY(!r.w->DefaultButton()->isEnabled());
    QVERIFY(!r.w->MyUpDownAdj()->isEnabled());
    QVERIFY(!r.w->isHidden());
    r.report(7, 10, true);
    QVERIFY(r.field()->isEnabled());
}

void tst_ControlSlider::rangeIsTakenOnlyAtOpening()
{
    Rig r(0, 0, 100, 10, 50);
    r.record().controlValueMax = 200;
    r.record().controlValueMin = 100;
    r.record().controlValueDefault = 150;
    r.report(7, 20);
    QCOMPARE(r.w->mySlider()->maximum(), 100);
    QCOMPARE(r.w->mySlider()->minimum(), 0);
    // Half of the 232 pixels between the ticks at 93 and 325 is 116, and 93 + 116 = 209.
    QCOMPARE(r.w->defaultMark().mark, 209); // the mark follows the record: (150-100)/100
}

// The mark stands at 93 + 232 * (def - min) / (max - min). Default 150 on 0 to 100 gives 93 + 348
// = 441, and -50 gives 93 - 116 = -23, so a default outside the range is drawn outside the ticks
// and not clamped.
void tst_ControlSlider::defaultMark_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("def");
    QTest::addColumn<bool>("hasMark");
    QTest::addColumn<int>("x");
    QTest::newRow("middle") << 0 << 100 << 50 << true << 209;
    QTest::newRow("at min, on the left tick") << 0 << 100 << 0 << true << 93;
    QTest::newRow("at max, on the right tick") << 0 << 100 << 100 << true << 325;
    QTest::newRow("symmetric range") << -100 << 100 << 0 << true << 209;
    QTest::newRow("above the range, outside the ticks") << 0 << 100 << 150 << true << 441;
    QTest::newRow("below the range truncates toward zero") << 0 << 100 << -50 << true << -23;
    // The formula would divide by zero here, so no mark is reported and the x column is not
    // compared.
    QTest::newRow("min equals max: ticks only") << 5 << 5 << 5 << false << 0;
}

void tst_ControlSlider::defaultMark()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, def);
    QFETCH(bool, hasMark);
    QFETCH(int, x);
    Rig r(0, min, max, min, def);
    const ControlSlider::DefaultMark m = r.w->defaultMark();
    QCOMPARE(m.left, 93);
    QCOMPARE(m.right, 325);
    QCOMPARE(m.hasMark, hasMark);
    if (hasMark)
        QCOMPARE(m.mark, x);
}

void tst_ControlSlider::defaultMarkPaintsUnderTheSlider()
{
    Rig r(0, 0, 100, 0, 50);
    // Below the slider (rows 59-62) the ticks and the mark show through the group box.
    QImage img = renderWidget(r.w);
    QCOMPARE(columnsWith(img, 60, 0x777777), (QList<int>{93, 325}));
    QCOMPARE(columnsWith(img, 62, 0x000000).contains(209), true);
    // The ticks end above this row, while the mark is still found one row further down.
    QCOMPARE(columnsWith(img, 61, 0x777777), QList<int>{});
    // Dark appearance: a white mark.
    QPalette dark = r.w->palette();
    // The mark's colour follows the palette's window colour: black on light, white on dark. The
    // ticks stay the same grey in both.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    r.w->setPalette(dark);
    img = renderWidget(r.w);
    QVERIFY(columnsWith(img, 62, 0xFFFFFF).contains(209));
    QCOMPARE(columnsWith(img, 60, 0x777777), (QList<int>{93, 325}));
    // Hidden group box: nothing at all.
    r.w->ControlBox()->hide();
    img = renderWidget(r.w);
    QCOMPARE(columnsWith(img, 60, 0x777777), QList<int>{});
    QVERIFY(!columnsWith(img, 62, 0xFFFFFF).contains(209));
}

// Typed text is multiplied by a factor set by the decimals, cut toward zero, then clamped: 10 for
// d 1 and 20 for d 2. So 12.39 gives 123.9 and then 123, shown as 12.3. Reading stops at the first
// character that does not continue a plain number, and text without one counts as 0.
void tst_ControlSlider::commit_data()
{
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("d1 12.39 truncates to 123") << 1 << -1000 << 1000 << "12.39" << 123 << "12.3";
    QTest::newRow("d2 1.5 is 30, factor 20") << 2 << -1000 << 1000 << "1.5" << 30 << "1.5";
    QTest::newRow("d1 -0.55 toward zero") << 1 << -1000 << 1000 << "-0.55" << -5 << "-0.5";
    QTest::newRow("abc reads 0, clamped to 10") << 0 << 10 << 100 << "abc" << 10 << "10";
    // The 0 read from the text is raised to the minimum of raw 10, which d 1 shows as 1.
    QTest::newRow("abc with d1 shows 1") << 1 << 10 << 100 << "abc" << 10 << "1";
    QTest::newRow("500 above the range") << 0 << 0 << 100 << "500" << 100 << "100";
    QTest::newRow("25 nines give the maximum")
        << 0 << -50 << 50 << QString(25, QLatin1Char('9')) << 50 << "50";
    QTest::newRow("minus 25 nines give the minimum")
        << 0 << -50 << 50 << QStringLiteral("-") + QString(25, QLatin1Char('9')) << -50 << "-50";
    QTest::newRow("12abc is 12") << 0 << 0 << 100 << "12abc" << 12 << "12";
    QTest::newRow("blank minus 3.5") << 1 << -100 << 100 << " -3.5" << -35 << "-3.5";
    QTest::newRow("sign alone is 0") << 0 << -10 << 10 << "+" << 0 << "0";
    QTest::newRow("empty is 0") << 0 << -10 << 10 << "" << 0 << "0";
    QTest::newRow("1e5 is 1") << 0 << -10 << 10 << "1e5" << 1 << "1";
    QTest::newRow("nan is 0") << 0 << -10 << 10 << "nan" << 0 << "0";
    QTest::newRow("inf is 0") << 0 << -10 << 10 << "inf" << 0 << "0";
    // The value is held at 32767, and 32767 / 20 = 1638.35.
    QTest::newRow("30 digits give the maximum")
        << 2 << -32768 << 32767 << QString(30, QLatin1Char('3')) << 32767 << "1638.35";
    // With min 50 and max 20 no number satisfies both limits, so the order of the checks decides.
    // 30 is above the maximum and becomes 20; 10 is not, and is then raised to 50.
    QTest::newRow("min above max: not above max gives min") << 0 << 50 << 20 << "10" << 50 << "50";
    QTest::newRow("min above max: above max gives max") << 0 << 50 << 20 << "30" << 20 << "20";
}

void tst_ControlSlider::commit()
{
    QFETCH(int, d);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(int, raw);
    QFETCH(QString, shown);
    Rig r(d, min, max, min);
    QVERIFY(r.activate());
    r.typeInto(typed);
    QTest::keyClick(r.field(), Qt::Key_Return);
    QCOMPARE(queued(*r.unit), QStringList{msg(7, raw)});
    QCOMPARE(r.field()->text(), shown);
    // The slider's own limits are read back because QSlider does not keep a maximum below its
    // minimum. In the rows with min 50 and max 20 the sent value and the slider's value may
    // therefore differ, and qBound still gets an ordered range.
    QCOMPARE(r.w->mySlider()->value(), qBound(r.w->mySlider()->minimum(), raw, r.w->mySlider()->maximum()));
    QVERIFY(!r.w->userInput);
}

void tst_ControlSlider::typedTexts_data()
{
    GlintarTest::addTypedTextRows();
}

void tst_ControlSlider::typedTexts()
{
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(qint64, raw);
    QFETCH(QString, shown);
    // The full 16-bit range keeps the control's limits from altering any value that fits into a
    // message.
    Rig r(decimals, -32768, 32767, 5);
    QVERIFY(r.activate());
    r.typeInto(typed);
    QTest::keyClick(r.field(), Qt::Key_Return);
    QCOMPARE(queued(*r.unit), QStringList{msg(7, int(raw))});
    QCOMPARE(r.field()->text(), shown);
    QCOMPARE(r.w->mySlider()->value(), int(raw));
}

// Each commit key drops the focus, and that loss must not queue a second message. The exact list
// of 123 and 20 shows one message per key press.
void tst_ControlSlider::returnCommitsOnceAndDropsFocus()
{
    Rig r(1, -1000, 1000, 0);
    QVERIFY(r.activate());
    r.typeInto(QStringLiteral("12.39"));
    QTest::keyClick(r.field(), Qt::Key_Return);
    QVERIFY(!r.window.focusWidget());
    // Enter on the keypad does the same; neither key reaches the field.
    r.typeInto(QStringLiteral("2"));
    QTest::keyClick(r.field(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(queued(*r.unit), (QStringList{msg(7, 123), msg(7, 20)}));
    QCOMPARE(r.field()->text(), QStringLiteral("2"));
    // Other keys are the field's and send nothing.
    r.typeInto(QStringLiteral("7"));
    QTest::keyClick(r.field(), Qt::Key_Tab);
    QCOMPARE(queued(*r.unit).size(), 3); // the Tab moved the focus: that loss commits once
}

// The status column is written to the connection's glintarStatus. With 1 or 2 even a mouse focus
// loss, which commits at 0, sends nothing.
void tst_ControlSlider::focusLossPolicy_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sends");
    QTest::newRow("click elsewhere commits") << int(Qt::MouseFocusReason) << 0 << true;
    QTest::newRow("tab commits") << int(Qt::TabFocusReason) << 0 << true;
    QTest::newRow("own context menu does not") << int(Qt::PopupFocusReason) << 0 << false;
    QTest::newRow("window switch does not") << int(Qt::ActiveWindowFocusReason) << 0 << false;
    QTest::newRow("loading a cached menu: ignored") << int(Qt::MouseFocusReason) << 1 << false;
    QTest::newRow("closed unit: ignored") << int(Qt::MouseFocusReason) << 2 << false;
}

void tst_ControlSlider::focusLossPolicy()
{
    QFETCH(int, reason);
    QFETCH(int, status);
    QFETCH(bool, sends);
    Rig r(0, 0, 100, 10);
    QVERIFY(r.activate());
    // The status is changed after activation and before typing, so it is already in force when the
    // focus loss is handled.
    GlintarTest::setUp(
        *r.unit, [&](GlintarStateMachine::Connection &connection) { connection.glintarStatus = status; });
    r.typeInto(QStringLiteral("33"));
    // The event is delivered by hand to control its reason; the real focus does not move.
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(r.field(), &out);
    QCOMPARE(queued(*r.unit), sends ? QStringList{msg(7, 33)} : QStringList{});
    // An uncommitted text stays as typed, with the edit still guarded.
    QCOMPARE(r.field()->text(), QStringLiteral("33"));
    // The edit flag drops only with a commit. While it stays set, reports from the unit cannot
    // overwrite the typed text.
    QCOMPARE(r.w->userInput, !sends);
    if (status != 0) {
        // Return still commits.
        QTest::keyClick(r.field(), Qt::Key_Return);
        QCOMPARE(queued(*r.unit), QStringList{msg(7, 33)});
    }
}

void tst_ControlSlider::untouchedFieldSendsWhatItShows()
{
    // Raw 1 with d 3 shows 0.03333333, which reads back as 0 when taken as typed text.
    Rig r(3, -100, 100, 1);
    QVERIFY(r.activate());
    QTest::mouseClick(r.field(), Qt::LeftButton, {}, QPoint(5, 5));
    r.report(7, 40); // moves the slider, not the field being edited
    QCOMPARE(r.w->mySlider()->value(), 40);
    r.field()->clearFocus();
    // The factor for d 3 is 30, so 0.03333333 * 30 is just below 1 and would be cut to 0. An
    // unedited field must send the raw value behind its text: 1, not 0 and not the 40 reported
    // meanwhile.
    QCOMPARE(queued(*r.unit), QStringList{msg(7, 1)});
}

// The default of 150 is sent as it is although the maximum is 100. The field shows 150 / 10 = 15
// while the slider stops at 100, and the edit flag set beforehand is left untouched.
void tst_ControlSlider::defaultButtonSendsUnclamped()
{
    Rig r(1, 0, 100, 10, 150);
    QVERIFY(r.activate());
    r.w->userInput = true;
    QTest::mouseClick(r.w->DefaultButton(), Qt::LeftButton);
    QCOMPARE(queued(*r.unit), QStringList{msg(7, 150)});
    QCOMPARE(r.field()->text(), QStringLiteral("15"));
    QCOMPARE(r.w->mySlider()->value(), 100);
    QVERIFY(r.w->userInput);
    // From the field, the click first takes the focus, which commits the field (raw 10 as
    // shown), and then sends the default.
    r.unit->link().ClearUserSetCntlQueue();
    // The flag must be cleared first, or the report would leave 15 in the field and the commit
    // below would not be raw 10.
    r.w->userInput = false;
    r.report(7, 10);
    QTest::mouseClick(r.field(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(r.w->DefaultButton(), Qt::LeftButton);
    QCOMPARE(queued(*r.unit), (QStringList{msg(7, 10), msg(7, 150)}));
}

// A step starts from the field's text, not from the slider, and is one raw unit: 2.5 with d 1 is
// raw 25 and goes down to 24, and 1 with d 2 is raw 20 and goes up to 21. Direction 1 steps up,
// the other values listed step down.
void tst_ControlSlider::arrows_data()
{
    QTest::addColumn<int>("d");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("raw");
    QTest::newRow("up one raw unit") << 0 << "10" << 1 << 11;
    QTest::newRow("down one raw unit, d1 is 0.1") << 1 << "2.5" << 0 << 24;
    QTest::newRow("d2 step is 0.05") << 2 << "1" << 1 << 21;
    QTest::newRow("at the maximum, sent again") << 0 << "100" << 1 << 100;
    QTest::newRow("at the minimum, sent again") << 0 << "-100" << 0 << -100;
    QTest::newRow("any other direction steps down") << 0 << "10" << 7 << 9;
    // Thirty nines must be held at a limit before the step is added, since a wrapped sum would be
    // clamped to the opposite end of the range.
    QTest::newRow("huge text saturates, then clamps") << 0 << QString(30, QLatin1Char('9')) << 1 << 100;
    QTest::newRow("huge negative saturates, then clamps")
        << 0 << QStringLiteral("-") + QString(30, QLatin1Char('9')) << 0 << -100;
}

// The handler is called directly and the text is set from code, so neither an active window nor
// the edit flag is involved. Only the message goes out; the field and the slider wait for a
// report.
void tst_ControlSlider::arrows()
{
    QFETCH(int, d);
    QFETCH(QString, fieldText);
    QFETCH(int, direction);
    QFETCH(int, raw);
    Rig r(d, -100, 100, 0);
    r.field()->setText(fieldText);
    r.w->MyUpDownAdj_ValueChange(direction);
    QCOMPARE(queued(*r.unit), QStringList{msg(7, raw)});
    QCOMPARE(r.field()->text(), fieldText); // the field waits for the unit's answer
    QCOMPARE(r.w->mySlider()->value(), 0);
    QVERIFY(!r.w->userInput);
}

// Steps come from the repeat ticks and from the release, not from the press. The first hold gives
// three ticks and one release, hence four messages, all 11 because the field still shows 10.
void tst_ControlSlider::heldArrowRepeatsTheSameValue()
{
    Rig r(0, 0, 100, 10);
    MyUpDown *pair = r.w->MyUpDownAdj();
    QTest::mousePress(pair->Up(), Qt::LeftButton, {}, QPoint(7, 7));
    r.timers.advance(720); // ticks at 500, 600, 700
    QTest::mouseRelease(pair->Up(), Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(queued(*r.unit), QStringList(4, msg(7, 11)));
    // A unit that answers meanwhile moves the starting point.
    r.unit->link().ClearUserSetCntlQueue();
    QTest::mousePress(pair->Down(), Qt::LeftButton, {}, QPoint(7, 7));
    r.timers.advance(500);
    // The tick at 500 has already sent 9. After this report the tick at 600 and the release both
    // start from 30 and send 29.
    r.report(7, 30);
    r.timers.advance(100);
    QTest::mouseRelease(pair->Down(), Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(queued(*r.unit), (QStringList{msg(7, 9), msg(7, 29), msg(7, 29)}));
    // Released: no further steps.
    r.timers.advance(5000);
    QCOMPARE(queued(*r.unit).size(), 3);
}

// The last column is the field's text, which follows a move only when that move is sent. PageUp
// shifts the slider, yet the field stays at 10.
void tst_ControlSlider::sliderEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("drag sends once, after release") << "drag" << QStringList{msg(7, 60)} << "60";
    QTest::newRow("click on the thumb sends the unchanged value")
        << "click" << QStringList{msg(7, 10)} << "10";
    QTest::newRow("arrow keys send every step") << "keys" << QStringList{msg(7, 11), msg(7, 12)} << "12";
    QTest::newRow("other keys move with source 0 and send nothing") << "pageup" << QStringList{} << "10";
}

void tst_ControlSlider::sliderEntries()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, sent);
    QFETCH(QString, shown);
    Rig r(0, 0, 100, 10);
    QVERIFY(r.activate());
    UltimateSlider *s = r.w->mySlider();
    if (entry == QLatin1String("drag") || entry == QLatin1String("click")) {
        // The widget polls a button state that the rig supplies, so the simulated state has to be
        // set before the press and cleared before the release.
        r.input.buttonDown = true;
        QTest::mousePress(s, Qt::LeftButton, {}, r.thumb());
        QVERIFY(r.w->userInput);
        // Tracking is off, so while the thumb is held this moves the position but not the value,
        // as a drag does.
        if (entry == QLatin1String("drag"))
            s->setSliderPosition(60);
        r.input.buttonDown = false;
        r.input.cursor = s->mapToGlobal(QPoint(5, 5));
        QTest::mouseRelease(s, Qt::LeftButton, {}, r.thumb());
        QVERIFY(queued(*r.unit).isEmpty()); // reported at the next poll of the button
        r.timers.advance(200);
    } else if (entry == QLatin1String("keys")) {
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Right);
        QVERIFY(!r.window.focusWidget()); // each sent step drops the focus
        // The event goes straight to the slider, so the second step works although the first one
        // dropped the focus.
        QTest::keyClick(s, Qt::Key_Right);
        // 650 is the slider's EntryTimeOut, so the key entry is over by the time the edit flag is
        // checked.
        r.timers.advance(650);
    } else {
        s->setFocus();
        QTest::keyClick(s, Qt::Key_PageUp);
        // The slider did move, from 10 to 30, so the empty queue below cannot be explained by an
        // ignored key.
        QCOMPARE(s->value(), 30);
        r.timers.advance(650);
    }
    QCOMPARE(queued(*r.unit), sent);
    QCOMPARE(r.field()->text(), shown);
    QVERIFY(!r.w->userInput);
}

void tst_ControlSlider::wheelDoesNothing()
{
    Rig r(0, 0, 100, 10);
    // An angle delta of 360 is three ordinary wheel notches of 120, enough to move a plain
    // QSlider.
    QWheelEvent e(QPointF(20, 10), r.w->mySlider()->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, 360),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r.w->mySlider(), &e);
    // Waits past the 650 entry time-out, so a message sent with a delay would be caught too.
    r.timers.advance(1000);
    QCOMPARE(r.w->mySlider()->value(), 10);
    QVERIFY(queued(*r.unit).isEmpty());
}

QTEST_MAIN(tst_ControlSlider)
#include "tst_ControlSlider.moc"
