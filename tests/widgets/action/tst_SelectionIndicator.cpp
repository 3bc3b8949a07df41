// The screen-selection indicator and its picture: the size and selection the pure layout gives
// for each report, the drawn pixels (outlines exactly w x h, the "No Input" picture), the label's
// states, which of two indicators the link redraws, and a report that arrives on a hidden page.

#include "support/PanelFixture.h"
#include "support/UnitSetup.h"
#include "support/ValueWidgetRig.h"

#include "widgets/action/ControlScreenSelectionInd.h"
#include "widgets/action/SelectionPicture.h"

#include <QGroupBox>
#include <QLabel>

namespace {

// Tests the indicator in two layers. The first tests feed made-up reports to the plain functions
// of SelectionPicture: sizeFor picks the picture size, layout turns a report into rectangles and
// texts, and draw paints that layout into an image. The later ones put the widget on a unit with a
// recording link, change link->report and call SpecialUpdateIndicator, which makes the link redraw
// the indicator registered with it. Crop edges in a report are inclusive, so a selection from 0 to
// 1919 is 1920 pixels wide.
SelectionReport reportOf(qint64 w, qint64 h, qint64 left = 0, qint64 right = 0, qint64 top = 0,
                         qint64 bottom = 0)
{
    SelectionReport r;
    r.screenWidth = w;
    r.screenHeight = h;
    r.cropLeft = left;
    r.cropRight = right;
    r.cropTop = top;
    r.cropBottom = bottom;
    return r;
}

// Drops the alpha byte, so that a pixel compares equal to a plain six-digit RGB number.
QRgb at(const QImage &img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

// An indicator on a bare unit with a recording link.
struct IndicatorRig : ValueRig::BareUnit {
    // The link exists even when it is not given to the unit, so tests can use the pointer without
    // a null check.
    std::shared_ptr<RecordingOculet> link = std::make_shared<RecordingOculet>();
    // Leaves a ready control 0 behind but no widget, which each test places itself. Passing false
    // gives a unit that has no link at all.
    IndicatorRig(bool withLink = true)
    {
        if (withLink)
            unit->setMyOculet(link);
        rig(0);
    }
    // Adds another indicator control record under the given number, for tests that need more than
    // one.
    void rig(int number)
    {
        GLControl &c = addControl(number, 23);
        // The name contains markup on purpose: the box title has to show it as typed, not as bold
        // text.
        c.controlName = QStringLiteral("Selection <b>");
    }
};

} // namespace

// The tests on the pure functions come first. When both groups fail, the fault is best looked for
// in the layout and not in the widget.
class tst_SelectionIndicator : public QObject {
    Q_OBJECT
private slots:
    void pictureSize_data();
    void pictureSize();
    void selectionLayout_data();
    void selectionLayout();
    void textPlacement();
    void drawnSelection();
    void drawnNoInput();
    void oneDimensionZero();
    void labelStates();
    void lastOpenedIsRedrawn();
    void reportOnHiddenPageShowsLater();
    void selectingTheUnitDrawsTheLastReport();
};

// A picture size belongs to an exact ratio, not to a resolution, so several resolutions share a
// row group. Ratios that are not listed give no size at all, which the rows express as an invalid
// QSize.
void tst_SelectionIndicator::pictureSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("size"); // invalid: keeps the current size
    for (const auto &[w, h] : QList<std::pair<int, int>>{{1280, 720}, {1920, 1080}, {3840, 2160}})
        QTest::addRow("16:9 %dx%d", w, h) << w << h << QSize(320, 180);
    for (const auto &[w, h] : QList<std::pair<int, int>>{{1440, 900}, {1680, 1050}, {1920, 1200}})
        QTest::addRow("16:10 %dx%d", w, h) << w << h << QSize(320, 200);
    // The size 268 x 201 is itself exactly 4:3, since 268 x 3 and 201 x 4 are both 804.
    for (const auto &[w, h] : QList<std::pair<int, int>>{{640, 480}, {800, 600}, {1024, 768}})
        QTest::addRow("4:3 %dx%d", w, h) << w << h << QSize(268, 201);
    for (const auto &[w, h] : QList<std::pair<int, int>>{{720, 576}, {1280, 1024}})
        QTest::addRow("5:4 %dx%d", w, h) << w << h << QSize(250, 200);
    // Both dimensions zero means there is no input, which has a size of its own. The last two rows
    // show that a single zero is a different case.
    QTest::newRow("no input") << 0 << 0 << QSize(320, 180);
    QTest::newRow("3:2 keeps") << 720 << 480 << QSize();
    // The ratio is compared exactly: 1366 x 9 is 12294 but 768 x 16 is 12288, so this near miss
    // gets no size. A tolerance added to the comparison would break this row.
    QTest::newRow("1366x768 is not 16:9") << 1366 << 768 << QSize();
    QTest::newRow("width 0 keeps") << 0 << 1080 << QSize();
    QTest::newRow("height 0 keeps") << 1920 << 0 << QSize();
}

void tst_SelectionIndicator::pictureSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSize, size);
    const auto got = SelectionPicture::sizeFor(w, h);
    // An empty optional stands for "keep the current size", so it has to match the row's invalid
    // size before the value may be read.
    QCOMPARE(got.has_value(), size.isValid());
    if (got)
        QCOMPARE(*got, size);
    // The layout keeps whatever size the canvas has for the other ratios.
    QCOMPARE(SelectionPicture::layout(reportOf(w, h), QSize(268, 201)).picture,
             size.isValid() ? size : QSize(268, 201));
}

// Positions and sizes are scaled from screen to picture and lose their fraction. For 1920 x 1080
// the factor is 1/6. For 1024 x 768 it is 268/1024, so left 100 gives 26.17, hence 26, and the 800
// pixels of width give 209.4, hence 209.
void tst_SelectionIndicator::selectionLayout_data()
{
    QTest::addColumn<QList<int>>("report"); // w, h, left, right, top, bottom
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QString>("selText");
    QTest::addColumn<QString>("scrnText");
    QTest::newRow("whole 1920x1080") << QList<int>{1920, 1080, 0, 1919, 0, 1079} << QRect(0, 0, 320, 180)
                                     << "1920px by 1080px"
                                     << "Screen: 1920px by 1080px";
    // Since both edges count, the width is 1440 - 480 + 1 = 961, and 961 / 6 = 160.2 becomes 160.
    QTest::newRow("centre, truncated")
        << QList<int>{1920, 1080, 480, 1440, 270, 810} << QRect(80, 45, 160, 90) << "961px by 541px"
        << "Screen: 1920px by 1080px";
    QTest::newRow("4:3") << QList<int>{1024, 768, 100, 899, 50, 649} << QRect(26, 13, 209, 157)
                         << "800px by 600px"
                         << "Screen: 1024px by 768px";
    // Edges in the wrong order are neither swapped nor rejected. The width is 50 - 100 + 1 = -49,
    // which scales to -8.2 and becomes -8; the height of -4 scales to -0.7 and becomes 0.
    QTest::newRow("inverted edges") << QList<int>{1920, 1080, 100, 50, 10, 5} << QRect(16, 1, -8, 0)
                                    << "-49px by -4px"
                                    << "Screen: 1920px by 1080px";
}

void tst_SelectionIndicator::selectionLayout()
{
    QFETCH(QList<int>, report);
    QFETCH(QRect, selection);
    QFETCH(QString, selText);
    QFETCH(QString, scrnText);
    // The canvas size passed in is 320 x 201, but these ratios have a picture size of their own,
    // so the scaling must use that size and not the canvas.
    const auto l = SelectionPicture::layout(
        reportOf(report[0], report[1], report[2], report[3], report[4], report[5]), QSize(320, 201));
    QVERIFY(!l.noInput);
    // Holds for the inverted row as well: a negative size still counts as a selection, as long as
    // the screen has both dimensions.
    QVERIFY(l.hasSelection);
    QCOMPARE(QRect(int(l.selLeft), int(l.selTop), int(l.selWidth), int(l.selHeight)), selection);
    QCOMPARE(l.selText, selText);
    QCOMPARE(l.scrnText, scrnText);
}

void tst_SelectionIndicator::textPlacement()
{
    // Beside the selection while it fits (the width of the size text only), else moved left.
    QCOMPARE(SelectionPicture::selectionTextX(320, 0, 100), qint64(5));
    QCOMPARE(SelectionPicture::selectionTextX(320, 209, 100), qint64(214));
    // Here both placements meet: 210 + 5 and 320 - 5 - 100 are each 215, so the text does not jump
    // when the rule changes over.
    QCOMPARE(SelectionPicture::selectionTextX(320, 210, 100), qint64(215));
    QCOMPARE(SelectionPicture::selectionTextX(320, 211, 100), qint64(320 - 5 - 100)); // 320 is not > 321
    // Past the limit the position no longer depends on the selection; the text stays five pixels
    // from the right edge.
    QCOMPARE(SelectionPicture::selectionTextX(320, 300, 100), qint64(215));
}

// Probes single pixels on both sides of each edge. An outline drawn with QPainter from the full
// width and height would put its right and bottom lines one pixel too far out, and these probes
// would catch that.
void tst_SelectionIndicator::drawnSelection()
{
    const auto l = SelectionPicture::layout(reportOf(1920, 1080, 480, 1440, 270, 810), QSize(320, 201));
    // The colour passed in is used for the inside of the selection; the screen around it has its
    // own fixed fill.
    const QImage img = SelectionPicture::draw(l, QColor(0x42, 0x6A, 0x94));
    QCOMPARE(img.size(), QSize(320, 180));
    // The screen's outline: exactly the outermost rows and columns.
    QCOMPARE(at(img, 0, 90), 0x000000u);
    QCOMPARE(at(img, 319, 90), 0x000000u);
    QCOMPARE(at(img, 160, 179), 0x000000u);
    QCOMPARE(at(img, 1, 90), 0x628BB6u);
    QCOMPARE(at(img, 318, 100), 0x628BB6u);
    // The selection 80, 45, 160 x 90: a two-pixel black border inside it, then its fill.
    QCOMPARE(at(img, 79, 100), 0x628BB6u);
    QCOMPARE(at(img, 80, 100), 0x000000u);
    QCOMPARE(at(img, 81, 100), 0x000000u);
    QCOMPARE(at(img, 82, 100), 0x426A94u);
    // The selection covers columns 80 to 239, since 80 + 160 - 1 = 239, so its right border is 238
    // and 239, and 240 is already screen again.
    QCOMPARE(at(img, 239, 100), 0x000000u);
    QCOMPARE(at(img, 238, 100), 0x000000u);
    QCOMPARE(at(img, 237, 100), 0x426A94u);
    QCOMPARE(at(img, 240, 100), 0x628BB6u);
    // The same count for the rows: 45 + 90 - 1 = 134 is the last row of the selection.
    QCOMPARE(at(img, 200, 134), 0x000000u);
    QCOMPARE(at(img, 200, 135), 0x628BB6u);
    // The texts are drawn in the near-white text colour.
    bool text = false;
    // Smoothed letters contain many blended shades, so the search accepts one pixel of the exact
    // text colour anywhere in the upper left part of the selection.
    for (int y = 45; y < 75 && !text; ++y)
        for (int x = 82; x < 200 && !text; ++x)
            text = at(img, x, y) == 0xFEFFFEu;
    QVERIFY(text);
}

// The report has crop edges but no screen size. The zero size wins: no selection text is made, and
// the picture takes its own size although the canvas was 268 x 201.
void tst_SelectionIndicator::drawnNoInput()
{
    const auto l = SelectionPicture::layout(reportOf(0, 0, 5, 9, 5, 9), QSize(268, 201));
    QVERIFY(l.noInput);
    QCOMPARE(l.picture, QSize(320, 180));
    QVERIFY(l.selText.isEmpty());
    const QImage img = SelectionPicture::draw(l, QColor(0x42, 0x6A, 0x94));
    QCOMPARE(img.size(), QSize(320, 180));
    QCOMPARE(at(img, 0, 0), 0x000000u);
    QCOMPARE(at(img, 319, 179), 0x000000u);
    QCOMPARE(at(img, 1, 1), 0xC7C7C7u);
    QCOMPARE(at(img, 318, 178), 0xC7C7C7u);
    // Black text around the middle column above the baseline.
    int inkLeft = 320, inkRight = -1;
    // The scan leaves out the black outline at the sides. The limit of 0x40 ignores the grey fill
    // and the paler rims of the letters, so only real ink moves the two bounds.
    for (int y = 80; y <= 100; ++y)
        for (int x = 2; x < 318; ++x)
            if (qGray(img.pixel(x, y)) < 0x40) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    // Without any ink the bounds keep their start values 320 and -1, so this fails instead of
    // letting the centre be computed from nothing.
    QVERIFY(inkRight > inkLeft);
    // Glyphs have uneven side gaps that depend on the font, hence a margin of three pixels around
    // column 160.
    QVERIFY(qAbs((inkLeft + inkRight) / 2 - 160) <= 3);
}

// One zero dimension is not "no input". Scaling by a height of 0 is impossible, so no selection is
// laid out, and the canvas size is kept for want of a ratio. The size texts are still made, from
// edges 0 to 99 and 0 to 49.
void tst_SelectionIndicator::oneDimensionZero()
{
    const auto l = SelectionPicture::layout(reportOf(1920, 0, 0, 99, 0, 49), QSize(250, 200));
    QVERIFY(!l.noInput);
    QVERIFY(!l.hasSelection);
    QCOMPARE(l.picture, QSize(250, 200));
    QCOMPARE(l.scrnText, QStringLiteral("Screen: 1920px by 0px"));
    QCOMPARE(l.selText, QStringLiteral("100px by 50px"));
    const QImage img = SelectionPicture::draw(l, QColor(0x42, 0x6A, 0x94));
    // The screen only: no selection colour anywhere.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY(at(img, x, y) != 0x426A94u);
    QCOMPARE(at(img, 0, 0), 0x000000u);
    QCOMPARE(at(img, 10, 10), 0x628BB6u);
}

// Follows one widget through a series of reports, where each step relies on the state left by the
// one before, and then looks at a second widget on a simulated unit.
void tst_SelectionIndicator::labelStates()
{
    {
        IndicatorRig rig;
        auto *w = rig.place<ControlScreenSelectionInd>(0);
        QCOMPARE(w->size(), QSize(336, 230));
        QCOMPARE(w->ControlBox()->title(), QStringLiteral("Selection <b>"));
        QCOMPARE(w->LoadingStatic()->text(), QStringLiteral("Loading…"));
        // The label is wider than the widget and starts left of it, which keeps its text centred:
        // -19 + 374 / 2 = 168, half of the widget's 336.
        QCOMPARE(w->LoadingStatic()->geometry(), QRect(-19, 105, 374, 20));
        QVERIFY(w->LoadingStatic()->font().bold());
        QCOMPARE(w->sdCanvas()->geometry(), QRect(8, 22, 320, 201));
        // A value reply changes nothing.
        rig.report(0, 3);
        QVERIFY(!w->LoadingStatic()->isHidden());
        // No buffer means that nothing has been drawn yet, so the value reply did not pass for a
        // screen report.
        QVERIFY(w->sdBuffer.isNull());
        // The first picture hides the label for good.
        rig.link->report = reportOf(1024, 768, 100, 899, 50, 649);
        rig.link->SpecialUpdateIndicator();
        QVERIFY(w->LoadingStatic()->isHidden());
        QCOMPARE(w->sdCanvas()->size(), QSize(268, 201));
        QCOMPARE(w->selText, QStringLiteral("800px by 600px"));
        QCOMPARE(QRect(int(w->selLeft), int(w->selTop), int(w->selWidth), int(w->selHeight)),
                 QRect(26, 13, 209, 157));
        // No input: the grey picture; the fields keep the last report's values.
        rig.link->report = reportOf(0, 0);
        rig.link->SpecialUpdateIndicator();
        QCOMPARE(w->sdCanvas()->size(), QSize(320, 180));
        QCOMPARE(w->selText, QStringLiteral("800px by 600px"));
        QCOMPARE(at(w->sdCanvas()->grab().toImage(), 1, 1), 0xC7C7C7u);
        // A ratio outside the table keeps the canvas as it is.
        rig.link->report = reportOf(1366, 768, 0, 1365, 0, 767);
        rig.link->SpecialUpdateIndicator();
        // The size left over is the one of the "no input" picture, not the first size of the
        // canvas: an unlisted ratio keeps whatever came last.
        QCOMPARE(w->sdCanvas()->size(), QSize(320, 180));
        QVERIFY(w->LoadingStatic()->isHidden());
    }
    {
        // A simulated unit has no link: its label says so, for good.
        IndicatorRig rig(false);
        GlintarTest::setUp(*rig.unit, [&](GlintarVariant &variant) { variant.simulated = true; });
        auto *w = rig.place<ControlScreenSelectionInd>(0);
        QCOMPARE(w->LoadingStatic()->text(), QStringLiteral("Simulated Glintar"));
        // Asks for a redraw directly, as no link is there to do it. With no report to draw, the
        // label must stay.
        w->SpecialUpdateDisplay();
        QVERIFY(!w->LoadingStatic()->isHidden());
    }
}

// A link knows one indicator at a time, and the one that opens last replaces the earlier one. Only
// the registered widget is redrawn, so the first keeps its loading label and its empty buffer.
void tst_SelectionIndicator::lastOpenedIsRedrawn()
{
    IndicatorRig rig;
    rig.rig(1);
    auto *first = rig.place<ControlScreenSelectionInd>(0);
    auto *second = rig.place<ControlScreenSelectionInd>(1, QPoint(0, 240));
    rig.link->report = reportOf(1920, 1080, 0, 1919, 0, 1079);
    rig.link->SpecialUpdateIndicator();
    QVERIFY(!first->LoadingStatic()->isHidden());
    QVERIFY(first->sdBuffer.isNull());
    QVERIFY(second->LoadingStatic()->isHidden());
    QVERIFY(!second->sdBuffer.isNull());
    // Once it is gone the link forgets it.
    delete second;
    // The link must not keep a pointer to the deleted widget. The earlier widget does not move up
    // into its place either, as the next update shows.
    QVERIFY(!rig.link->indicator());
    rig.link->SpecialUpdateIndicator();
    QVERIFY(first->sdBuffer.isNull());
}

// Separates two kinds of hidden. A box that is invisible because its page is hidden is still
// redrawn, so the picture is up to date when the page returns; a box that was hidden itself is
// skipped.
void tst_SelectionIndicator::reportOnHiddenPageShowsLater()
{
    IndicatorRig rig;
    // The extra parent lets the test hide the page without touching the hidden flag of the box
    // inside it.
    QWidget *page = new QWidget(&rig.window);
    auto *w = new ControlScreenSelectionInd(page);
    // Owner and control number have to be set before Event_Open, which uses them to find the
    // record and the link.
    w->setOwner(rig.unit);
    w->controlNumber = 0;
    w->Event_Open();
    QVERIFY(rig.activate());
    page->hide(); // another menu page is shown
    QVERIFY(!w->ControlBox()->isVisible());
    rig.link->report = reportOf(1920, 1080, 480, 1440, 270, 810);
    rig.link->SpecialUpdateIndicator();
    page->show();
    QVERIFY(w->LoadingStatic()->isHidden());
    QCOMPARE(w->selText, QStringLiteral("961px by 541px"));
    const QImage shown = w->sdCanvas()->grab().toImage();
    // The point lies inside the selection, clear of its border at 80, 81, 238 and 239, so it shows
    // the fill.
    QCOMPARE(at(shown, 100, 100), 0x426A94u);
    // The box's own hidden flag stops a redraw.
    w->ControlBox()->hide();
    rig.link->report = reportOf(1024, 768, 100, 899, 50, 649);
    rig.link->SpecialUpdateIndicator();
    // A redraw would have changed the text to 800px by 600px.
    QCOMPARE(w->selText, QStringLiteral("961px by 541px"));
}

void tst_SelectionIndicator::selectingTheUnitDrawsTheLastReport()
{
    // Built by the real panel builder: opening registers the indicator, and selecting the unit
    // has the link redraw it from its last report.
    PanelFixture f;
    auto unit = f.makeUnit(false, QStringLiteral("GL 400 Oculet"));
    auto link = std::make_shared<RecordingOculet>();
    unit->setMyOculet(link);
    PanelFixture::addControl(*unit, 0, 23, QStringLiteral("Selection"));
    PanelFixture::addMenu(*unit, QStringLiteral("Selection"), {0});
    // Selects the menu that holds the indicator, so that building the interface creates the
    // widget.
    GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) { download.menuSelected = 0; });
    unit->BuildInterface();
    auto *w =
        qobject_cast<ControlScreenSelectionInd *>(unit->GLControls()[0]->controlInstances.first().object());
    // The cast gives null if the builder made some other class, and this stops the test before the
    // pointer is used.
    QVERIFY(w);
    QCOMPARE(link->indicator(), static_cast<SelectionIndicatorView *>(w));
    QVERIFY(!w->LoadingStatic()->isHidden());
    // The report is changed without telling anyone, so a picture that appears below can only come
    // from selecting the unit.
    link->report = reportOf(1280, 1024, 0, 639, 0, 511);
    f.host.selected = unit.get();
    unit->Selected(true);
    QVERIFY(w->LoadingStatic()->isHidden());
    QCOMPARE(w->sdCanvas()->size(), QSize(250, 200));
    // The inclusive edges 0 to 639 and 0 to 511 make 640 by 512.
    QCOMPARE(w->selText, QStringLiteral("640px by 512px"));
}

QTEST_MAIN(tst_SelectionIndicator)
#include "tst_SelectionIndicator.moc"
