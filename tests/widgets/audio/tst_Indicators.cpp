// The colour lamp and the text indicator on a real (link-less) unit: the lamp's colour for each
// value and its drawn pixels, and the text indicator's display states, whole texts and
// read-only field. Neither queues anything.

#include "support/ValueWidgetRig.h"

#include "widgets/audio/ControlTextIndicator.h"
#include "widgets/audio/ControlWideColorBox.h"
#include "widgets/blocks/OvalShape.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>

using ValueRig::queued;

// Each test builds its own BareUnit, adds a control record, places the widget on that control's
// id, then sends value reports and reads the widget back. The reference returned by addControl
// stays in use after placing: fields changed through it show up in the widget once the next report
// arrives. The _data slots supply the rows that Qt Test feeds to the slot of the same name.
class tst_Indicators : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. A fixed style keeps the drawn pixels from depending on the
    // desktop's default style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    void lampDrawing();
    void lampValues_data();
    void lampValues();
    void lampFollowsEnabledNotDisplay();
    void textIndicatorOpens();
    void textDisplayStates_data();
    void textDisplayStates();
};

void tst_Indicators::lampDrawing()
{
    ValueRig::BareUnit rig;
    GLControl &c = rig.addControl(12, 17);
    c.controlName = QStringLiteral("Genlock <b>");
    c.controlUnitName = QStringLiteral("<i>Locked</i>");
    c.controlValueCurrent = 55; // outside the table
    // Never placed on a control, so it shows the design defaults that the placed lamp is compared
    // with.
    ControlWideColorBox fresh;
    QCOMPARE(fresh.size(), QSize(120, 70));
    QCOMPARE(fresh.ControlBox()->title(), QStringLiteral("TextBox"));
    QCOMPARE(fresh.UnitLabel()->text(), QStringLiteral("Untitled"));
    QCOMPARE(fresh.UnitLabel()->geometry(), QRect(9, 30, 77, 20));
    QCOMPARE(fresh.Indicator()->geometry(), QRect(93, 31, 16, 16));
    QCOMPARE(fresh.Indicator()->FillColor(), QColor(0xCC, 0xCC, 0xCC));

    // Opened with no value of the table yet: the grey of value 0, not the design fill.
    auto *lamp = rig.place<ControlWideColorBox>(12);
    QCOMPARE(lamp->ControlBox()->title(), QStringLiteral("Genlock <b>"));
    QCOMPARE(lamp->UnitLabel()->text(), QStringLiteral("<i>Locked</i>"));
    // QLabel's default format would detect the tags and draw italics, while text() returns the
    // same string either way. Only the format shows that the tags are displayed literally.
    QCOMPARE(lamp->UnitLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(lamp->Indicator()->FillColor(), QColor(0xE3, 0xE3, 0xE3));
    // Placed in its 164-wide slot, the box stays 120 wide.
    lamp->resize(164, 70);
    QCOMPARE(lamp->ControlBox()->width(), 120);

    rig.report(12, 4);
    const QImage img = lamp->grab().toImage();
    // The oval sits at (93, 31) and is 16 by 16, so its centre is 93 + 8 = 101, 31 + 8 = 39. The
    // mask drops the alpha byte.
    QCOMPARE(img.pixel(101, 39) & 0xFFFFFF, 0xFF0000u); // the lamp's centre
    // Top middle of the oval. Smoothing mixes border and fill, so each channel is only held below
    // 0x60; plain red fill would fail on its red channel of 0xFF.
    const QColor rim = img.pixelColor(101, 31);         // its dark border, smoothed into the red
    QVERIFY(rim.red() < 0x60 && rim.green() < 0x60 && rim.blue() < 0x60);
    // The top left corner of the oval's bounding box; a lamp filled as a square would be red here.
    QVERIFY((img.pixel(93, 31) & 0xFFFFFF) != 0xFF0000u); // outside the circle
    QVERIFY(queued(*rig.unit).isEmpty());
}

void tst_Indicators::lampValues_data()
{
    QTest::addColumn<QList<int>>("values"); // reported in turn
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("4 red") << QList<int>{4} << 0 << QRgb(0xFF0000);
    // Red comes first, so the grey has to come from the 0 and not from the opening state.
    QTest::newRow("4 then 0: back to grey") << QList<int>{4, 0} << 0 << QRgb(0xE3E3E3);
    QTest::newRow("1 black") << QList<int>{1} << 0 << QRgb(0x000000);
    QTest::newRow("2 white") << QList<int>{2} << 0 << QRgb(0xFFFFFF);
    QTest::newRow("3 grey") << QList<int>{3} << 0 << QRgb(0xA7A7A7);
    QTest::newRow("5 orange") << QList<int>{5} << 0 << QRgb(0xFF8000);
    QTest::newRow("6 yellow") << QList<int>{6} << 0 << QRgb(0xFFFF00);
    QTest::newRow("8 light blue") << QList<int>{8} << 0 << QRgb(0x0092D2);
    QTest::newRow("9 blue") << QList<int>{9} << 0 << QRgb(0x0062FF);
    QTest::newRow("10 magenta") << QList<int>{10} << 0 << QRgb(0xCB006B);
    // Two decimals would turn 7 into 0.07; the colour is looked up by the raw number.
    QTest::newRow("raw 7 with decimals still green") << QList<int>{7} << 2 << QRgb(0x00BB00);
    // 9 sets blue first, then a value without a colour must leave it alone.
    QTest::newRow("11 keeps blue") << QList<int>{9, 11} << 0 << QRgb(0x0062FF);
    QTest::newRow("255 keeps blue") << QList<int>{9, 255} << 0 << QRgb(0x0062FF);
    QTest::newRow("-1 keeps blue") << QList<int>{9, -1} << 0 << QRgb(0x0062FF);
    // No earlier colour exists to keep, so the grey from opening remains.
    QTest::newRow("never a table value: grey") << QList<int>{11, -1} << 0 << QRgb(0xE3E3E3);
}

void tst_Indicators::lampValues()
{
    QFETCH(QList<int>, values);
    QFETCH(int, decimals);
    QFETCH(QRgb, colour);
    ValueRig::BareUnit rig;
    rig.addControl(3, 17).controlDecimalPlaces = quint8(decimals);
    auto *lamp = rig.place<ControlWideColorBox>(3);
    for (const int v : values)
        rig.report(3, v);
    // The stored colour and the oval's fill are checked separately so they cannot drift apart.
    // rgb() reports full alpha while the table's values have none, hence the mask.
    QCOMPARE(lamp->indColor.rgb() & 0xFFFFFF, colour);
    QCOMPARE(lamp->Indicator()->FillColor().rgb() & 0xFFFFFF, colour);
}

void tst_Indicators::lampFollowsEnabledNotDisplay()
{
    ValueRig::BareUnit rig;
    GLControl &c = rig.addControl(3, 17);
    auto *lamp = rig.place<ControlWideColorBox>(3);
    c.controlDisplay = 2; // never read: the lamp does not hide
    // The third argument is the enabled state. A disabled lamp still takes the colour for 7.
    rig.report(3, 7, false);
    QVERIFY(!lamp->ControlBox()->isEnabled());
    QVERIFY(!lamp->isHidden());
    QCOMPARE(lamp->indColor, QColor(0x00, 0xBB, 0x00));
    rig.report(3, 7, true);
    QVERIFY(lamp->ControlBox()->isEnabled());
}

void tst_Indicators::textIndicatorOpens()
{
    ValueRig::BareUnit rig;
    GLControl &c = rig.addControl(11, 19);
    c.controlName = QStringLiteral("Input & Signal");
    const QString longText = QStringLiteral("1080p 59.94 Hz, HDMI input 2, locked");
    c.controlString = longText;
    ControlTextIndicator fresh;
    QCOMPARE(fresh.size(), QSize(164, 70));
    QCOMPARE(fresh.ControlBox()->title(), QStringLiteral("TextIndicator"));
    QCOMPARE(fresh.ControlStringField()->geometry(), QRect(8, 30, 149, 22));

    auto *w = rig.place<ControlTextIndicator>(11);
    // A group box title treats a single ampersand as a shortcut marker, so it is doubled to be
    // drawn as one.
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Input && Signal"));
    // Whole, however long, and not editable.
    QCOMPARE(w->ControlStringField()->text(), longText);
    QVERIFY(w->ControlStringField()->isReadOnly());
    QTest::keyClicks(w->ControlStringField(), QStringLiteral("x"));
    QCOMPARE(w->ControlStringField()->text(), longText);
    // An empty text shows nothing; a value reply rewrites the text unchanged.
    c.controlString.clear();
    // The 5 never appears in the field; the report only makes the widget read controlString again.
    rig.report(11, 5);
    QCOMPARE(w->ControlStringField()->text(), QString());
    // Still two ampersands after the report: escaping must not be applied again to an already
    // escaped title.
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Input && Signal"));
    QVERIFY(queued(*rig.unit).isEmpty());
}

// wasHidden is the state set before the report, hidden the one expected after it. Rows 0 and 2
// start from the opposite visibility, so the report itself must change it.
void tst_Indicators::textDisplayStates_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("recordEnabled");
    QTest::addColumn<bool>("wasHidden");
    QTest::addColumn<bool>("boxEnabled");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("0 enables although the record says disabled") << 0 << false << true << true << false;
    QTest::newRow("1 disables although the record says enabled") << 1 << true << false << false << false;
    QTest::newRow("2 hides and disables") << 2 << true << false << false << true;
    // With 3, visibility passes through untouched: shown stays shown here and hidden stays hidden
    // in the next row, while the box takes the record's enabled flag.
    QTest::newRow("3 follows the record, stays shown") << 3 << true << false << true << false;
    QTest::newRow("3 follows the record, stays hidden") << 3 << false << true << false << true;
    QTest::newRow("-1 follows the record") << -1 << true << true << true << true;
}

void tst_Indicators::textDisplayStates()
{
    QFETCH(int, display);
    QFETCH(bool, recordEnabled);
    QFETCH(bool, wasHidden);
    QFETCH(bool, boxEnabled);
    QFETCH(bool, hidden);
    ValueRig::BareUnit rig;
    GLControl &c = rig.addControl(4, 19);
    auto *w = rig.place<ControlTextIndicator>(4);
    // Visibility and display state are set after placing, so the result comes from the report and
    // not from opening the widget.
    w->setHidden(wasHidden);
    c.controlDisplay = display;
    rig.report(4, 0, recordEnabled);
    QCOMPARE(w->ControlBox()->isEnabled(), boxEnabled);
    QCOMPARE(w->isHidden(), hidden);
}

// Supplies main() with a QApplication, which widgets need before they can be created. The moc
// include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_Indicators)
#include "tst_Indicators.moc"
