// The do-it widgets and the full-screen and centre widget on a real (link-less) unit: the lamp
// for each value-list entry, one queued entry per press, the geometry after opening, and the
// centred selection sent through a recording selection link.

#include "support/PanelFixture.h"
#include "support/ValueWidgetRig.h"

#include "platform/picturebutton/PictureButton.h"
#include "widgets/action/ControlDoIt.h"
#include "widgets/action/ControlMedDoIt.h"
#include "widgets/action/ControlMedFullCent.h"
#include "widgets/blocks/RectangleShape.h"

#include <QGroupBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

using ValueRig::queued;

// Drives three button widgets on a bare unit: a test adds a control record, places the widget on
// it, clicks or reports a value, then reads the widget and the queued entries. An entry prints as
// ten hex digits: 1a, the control number, a 16-bit value and a last byte that is 0 here, so
// control 200 gives 1ac8000000. Name and value list belong in the record before the widget is
// placed, because placing opens it and opening reads them. The _data slots supply rows to the slot
// they are named after, which builds a fresh rig for each row.
class tst_DoIts : public QObject {
    Q_OBJECT
private slots:
    void doItPressesAndDrawing();
    void lamp_data();
    void lamp();
    void emptyListHidesTheLampForGood();
    void mediumDoIt();
    void fullCentGeometryAndFullScreen();
    void center_data();
    void center();
    void centerWithoutLinkDoesNothing();
};

// Checks an unopened widget first, since its title and geometry are the placeholders that opening
// later replaces, and then the same class on control 200.
void tst_DoIts::doItPressesAndDrawing()
{
    ValueRig::BareUnit rig;
    GLControl &c = rig.addControl(200, 9);
    c.controlName = QStringLiteral("Reset");
    // The lamp's colour comes from the character code, not from a visible letter. This single
    // entry, code 7, is what makes the lamp green for value 0 further down.
    c.controlValueList = {QString(QChar(7))};
    ControlDoIt fresh;
    QCOMPARE(fresh.size(), QSize(56, 70));
    QCOMPARE(fresh.ControlBox()->title(), QStringLiteral("TextBox"));
    QCOMPARE(fresh.DoItButton()->geometry(), QRect(9, 22, 38, 38));
    // Centred on the button: 16, 29 in the widget, 24 x 24.
    QCOMPARE(QRect(fresh.Indicator()->mapTo(&fresh, QPoint(0, 0)), fresh.Indicator()->size()),
             QRect(16, 29, 24, 24));
    QCOMPARE(fresh.indColor, QColor(0, 0, 0));

    auto *w = rig.place<ControlDoIt>(200);
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Reset"));
    QTest::mouseClick(w->DoItButton(), Qt::LeftButton, {}, QPoint(3, 3));
    // A click on the lamp is the button's too.
    QTest::mouseClick(w->Indicator(), Qt::LeftButton, {}, QPoint(10, 10));
    // Two clicks give two equal entries: presses are neither merged nor dropped as duplicates. The
    // digits c8 are control 200, and the value stays 0 for a do-it.
    QCOMPARE(queued(*rig.unit), QStringList(2, QStringLiteral("1ac8000000")));
    // Five raw bytes stand behind the ten hex digits compared above.
    QCOMPARE(rig.unit->link().userSetControlQueue().first().size(), 5);
    // The lamp's pixels: its fill, a dark top-left and a light bottom-right edge.
    const QImage img = w->Indicator()->grab().toImage();
    // The mask drops the alpha byte, so the grabbed pixel can be compared with a plain RGB number.
    // The point 12, 12 is the middle of the 24 x 24 lamp.
    QCOMPARE(img.pixel(12, 12) & 0xFFFFFF, 0x00BB00u);
    QCOMPARE(img.pixel(0, 12) & 0xFFFFFF, 0x2B2A2Au);
    // Column 23 is the last one of the 24, so this also fails if the edge is drawn one pixel
    // outside the lamp.
    QCOMPARE(img.pixel(23, 12) & 0xFFFFFF, 0x9C9C9Cu);
    // Disabled on the unit: box and button follow; enabled again, both come back.
    rig.report(200, 0, false);
    QVERIFY(!w->DoItButton()->isEnabled());
    rig.report(200, 0, true);
    QVERIFY(w->DoItButton()->isEnabled());
}

// A reported value is an index into the list, and the code of the first character in that entry
// picks the colour. Anything that yields no known code leaves the lamp as it was, so those rows
// first report a value that turns it green; otherwise a kept colour could not be told from a fresh
// black one.
void tst_DoIts::lamp_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("values"); // reported in turn
    QTest::addColumn<QRgb>("colour");
    const QString one(QChar(1));
    const QString seven(QChar(7));
    QTest::newRow("codes 1 and 7: value 0 black")
        << QStringList{one, seven} << QList<int>{0} << QRgb(0x000000);
    QTest::newRow("codes 1 and 7: value 1 green")
        << QStringList{one, seven} << QList<int>{1} << QRgb(0x00BB00);
    // Value 1 picks the entry with code 4 and value 0 then picks code 0. Only the colour after the
    // last report is compared, so the row proves that a later report replaces an earlier colour.
    QTest::newRow("code 4 red, then 0 light grey")
        << QStringList{QString(QChar(0)), QString(QChar(4))} << QList<int>{1, 0} << QRgb(0xE3E3E3);
    QTest::newRow("code 10 magenta, only the first character counts")
        << QStringList{QString(QChar(10)) + QStringLiteral("x")} << QList<int>{0} << QRgb(0xCB006B);
    // The letter A has code 65, which has no colour. With no earlier report the lamp still holds
    // the black it was built with.
    QTest::newRow("letter A keeps black on a new widget")
        << QStringList{QStringLiteral("A")} << QList<int>{0} << QRgb(0x000000);
    QTest::newRow("letter A keeps green")
        << QStringList{seven, QStringLiteral("A")} << QList<int>{0, 1} << QRgb(0x00BB00);
    // The list has one entry, so index 5 points past its end and must be ignored instead of being
    // read.
    QTest::newRow("index beyond the list keeps green")
        << QStringList{seven} << QList<int>{0, 5} << QRgb(0x00BB00);
    QTest::newRow("negative index keeps green") << QStringList{seven} << QList<int>{0, -1} << QRgb(0x00BB00);
    // An empty entry has no first character to look at, so it has to be caught before the code is
    // taken.
    QTest::newRow("empty entry keeps green")
        << QStringList{seven, QString()} << QList<int>{0, 1} << QRgb(0x00BB00);
}

void tst_DoIts::lamp()
{
    QFETCH(QStringList, list);
    QFETCH(QList<int>, values);
    QFETCH(QRgb, colour);
    ValueRig::BareUnit rig;
    rig.addControl(5, 9).controlValueList = list;
    auto *w = rig.place<ControlDoIt>(5);
    // The reports go in one after the other on the same widget, because the rows that keep a
    // colour depend on what the report before them left behind.
    for (const int v : values)
        rig.report(5, v);
    // The expected colours are written without alpha, while rgb() returns an opaque value with ff
    // on top; masking puts both in the same form.
    QCOMPARE(w->indColor.rgb() & 0xFFFFFF, colour);
    QCOMPARE(w->Indicator()->FillColor().rgb() & 0xFFFFFF, colour);
    // A code without a colour must not hide the lamp. isHidden is asked instead of isVisible
    // because the window is not shown here, which would make isVisible false in any case.
    QVERIFY(!w->Indicator()->isHidden());
}

// Whether there is a lamp is settled when the widget opens. A list that is filled afterwards does
// not bring it back, even when a report arrives that would pick a valid entry.
void tst_DoIts::emptyListHidesTheLampForGood()
{
    ValueRig::BareUnit rig;
    GLControl &c = rig.addControl(5, 9);
    auto *w = rig.place<ControlDoIt>(5);
    QVERIFY(w->Indicator()->isHidden());
    c.controlValueList = {QString(QChar(7))};
    rig.report(5, 0);
    QVERIFY(w->Indicator()->isHidden());
    // The button still sends.
    QTest::mouseClick(w->DoItButton(), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(queued(*rig.unit), QStringList{u"1a05000000"_s});
}

// On this widget the control's name goes on the button, and the box loses its title and grows to
// the full 164 x 70. The unopened widget is measured too, so that the move made by opening is
// visible: the box goes from y 13 to 0 and the button from 31 to 29.
void tst_DoIts::mediumDoIt()
{
    ValueRig::BareUnit rig;
    rig.addControl(12, 25).controlName = QStringLiteral("Store & Recall");
    ControlMedDoIt fresh;
    QCOMPARE(fresh.ControlBox()->geometry(), QRect(0, 13, 164, 57));
    QCOMPARE(fresh.DoItPush()->geometry(), QRect(20, 31, 124, 20));
    auto *w = rig.place<ControlMedDoIt>(12);
    QCOMPARE(w->size(), QSize(164, 70));
    QCOMPARE(w->ControlBox()->geometry(), QRect(0, 0, 164, 70));
    QCOMPARE(w->DoItPush()->geometry(), QRect(20, 29, 124, 20));
    QCOMPARE(w->ControlBox()->title(), QString());
    // Qt takes a single ampersand in a button text as the mark of a shortcut key, so the name's
    // ampersand has to be doubled to be shown.
    QCOMPARE(w->DoItPush()->text(), QStringLiteral("Store && Recall"));
    QTest::mouseClick(w->DoItPush(), Qt::LeftButton);
    QTest::mouseClick(w->DoItPush(), Qt::LeftButton);
    QCOMPARE(queued(*rig.unit), QStringList(2, QStringLiteral("1a0c000000")));
    rig.report(12, 0, false);
    QVERIFY(!w->DoItPush()->isEnabled());
}

// One widget carries two buttons with different routes: full screen queues a do-it entry for its
// control, while centring goes through the unit's link. Only the first is clicked here.
void tst_DoIts::fullCentGeometryAndFullScreen()
{
    ValueRig::BareUnit rig;
    rig.addControl(1, 25).controlName = QStringLiteral("Full Screen");
    ControlMedFullCent fresh;
    fresh.Event_Open(); // no owner: nothing moves
    // These are still the placeholder numbers; with an owner, as below, the same call leads to 0,
    // 0, 164 x 70.
    QCOMPARE(fresh.ControlBox()->geometry(), QRect(0, 13, 164, 57));
    auto *w = rig.place<ControlMedFullCent>(1);
    QCOMPARE(w->ControlBox()->geometry(), QRect(0, 0, 164, 70));
    QCOMPARE(w->ControlBox()->title(), QString());
    QCOMPARE(w->myFullscreenButton()->geometry(), QRect(6, 15, 72, 45));
    QCOMPARE(w->CenterButton()->geometry(), QRect(86, 15, 72, 45));
    QCOMPARE(w->myFullscreenButton()->text(), QStringLiteral("Full Screen"));
    QCOMPARE(w->CenterButton()->text(), QStringLiteral("Center"));
    QTest::mouseClick(w->myFullscreenButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(queued(*rig.unit), QStringList{u"1a01000000"_s});
    rig.report(1, 0, false);
    // One enabled flag from the unit governs both buttons, although only the full-screen one acts
    // through the control's number.
    QVERIFY(!w->myFullscreenButton()->isEnabled() && !w->CenterButton()->isEnabled());
    rig.report(1, 0, true);
    QVERIFY(w->CenterButton()->isEnabled());
}

void tst_DoIts::center_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("aspect");
    QTest::addColumn<QString>("sent");
    QTest::newRow("1920 x 1080 16:9") << 1920 << 1080 << 2 << "480,1440,270,810,2";
    QTest::newRow("1920 x 1080 4:3") << 1920 << 1080 << 0 << "480,1440,180,900,0";
    QTest::newRow("1920 x 1080 manual") << 1920 << 1080 << 1 << "480,1440,270,810,1";
    QTest::newRow("1920 x 1080 other aspect") << 1920 << 1080 << 7 << "480,1440,540,540,7";
    // Odd sizes pin the treatment of fractions. The exact quarter points of 1281 are 320.25 and
    // 960.75, and 320 and 961 are sent; cutting off both fractions would give 960.
    QTest::newRow("odd 1281 x 721 4:3") << 1281 << 721 << 0 << "320,961,120,601,0";
    QTest::newRow("720 x 576 4:3") << 720 << 576 << 0 << "180,540,153,423,0";
    QTest::newRow("odd manual 1281 x 721") << 1281 << 721 << 1 << "320,961,180,541,1";
    // With a report that is all zeros the click still sends a selection, made of zeros.
    QTest::newRow("no report yet") << 0 << 0 << 0 << "0,0,0,0,0";
}

void tst_DoIts::center()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, aspect);
    QFETCH(QString, sent);
    ValueRig::BareUnit rig;
    rig.addControl(1, 25).controlName = QStringLiteral("Full Screen");
    auto link = std::make_shared<RecordingOculet>();
    link->report.screenWidth = width;
    link->report.screenHeight = height;
    link->report.aspect = aspect;
    // The link stands in for a connected one: it holds the report that the widget reads and keeps
    // each selection it is asked to send as text.
    rig.unit->setMyOculet(link);
    auto *w = rig.place<ControlMedFullCent>(1);
    QTest::mouseClick(w->CenterButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(w->CenterButton(), Qt::LeftButton, {}, QPoint(10, 10));
    // The second click sends the same text again, so centring works from the reported screen size
    // and does not build on the selection sent before.
    QCOMPARE(link->selections, QStringList(2, sent));
    // The selection goes through the link, not the do-it queue.
    QVERIFY(queued(*rig.unit).isEmpty());
}

// The unit has no link set, so the click has nowhere to send a selection. It must neither fail on
// the absent link nor fall back to the do-it queue.
void tst_DoIts::centerWithoutLinkDoesNothing()
{
    ValueRig::BareUnit rig;
    rig.addControl(1, 25).controlName = QStringLiteral("Full Screen");
    auto *w = rig.place<ControlMedFullCent>(1);
    QTest::mouseClick(w->CenterButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(queued(*rig.unit).isEmpty());
}

// Supplies a main function that creates the QApplication these widgets need and then runs the
// private slots in their declared order. The moc include after it is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(tst_DoIts)
#include "tst_DoIts.moc"
