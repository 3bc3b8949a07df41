// The drawing of one device-list row, recorded operation by operation.
#include "RecordingCanvas.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"

#include "device/Glintar.h"
#include "mainwindow/GLRowDrawing.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace GLRowDrawing;

namespace {
// The parameter type of the lambda given to setUp decides which part of the unit is handed over
// for change: GlintarIdentity here, and Connection, Download or GlintarVariant in the tests below.
// Everything except the name keeps the state that create left, so a test must set whatever its
// layout depends on.
std::shared_ptr<Glintar> unitNamed(const QString &name)
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) { identity.name = name; });
    return unit;
}

// A unit whose menu description is downloading: `controls` controls, `complete` of them done.
std::shared_ptr<Glintar> loadingUnit(int controls, int complete)
{
    auto unit = unitNamed(QStringLiteral("Loading\u2026"));
    // The announced count must equal the number of menus set on the next line. When the two
    // differ, ProgressFill counts no controls and stays at its 20-pixel start, as
    // progressEdgeCases checks.
    GlintarTest::setUp(*unit, [&](GlintarStateMachine::Download &download) { download.menuCount = 2; });
    unit->SetGLMenus({std::make_shared<GLMenu>(), std::make_shared<GLMenu>()});
    for (int i = 0; i < controls; ++i) {
        auto control = std::make_shared<GLControl>();
        control->controlValueListCount = 2;
        // A complete control has a name and as many list values as controlValueListCount says, two
        // here. The others get the count but neither name nor values, so they add to the total and
        // not to the part that is done.
        if (i < complete) {
            control->controlName = QStringLiteral("c%1").arg(i);
            control->controlValueList = {QStringLiteral("a"), QStringLiteral("b")};
        }
        // The indices have gaps (10, 13, 16 and so on), so a progress count that took the highest
        // index for the number of controls would give a wrong width: ten controls end at index 37.
        unit->SetGLControl(static_cast<size_t>(10 + i * 3), control);
    }
    return unit;
}
} // namespace

// Each painting test hands GLRowDrawing a RecordingCanvas, which notes every operation as a line
// of text, and compares those lines with the expected ones. Position, size, colour and order are
// all in the text, so a change of one pixel in the drawing means changing the strings here. Qt
// Test runs a slot once per row of the function with the same name plus _data.
class TestRowDrawing : public QObject {
    Q_OBJECT

private slots:
    // The separator belongs to the last pixel column, x = 252 - 1 = 251, and comes after the fill,
    // which would otherwise cover it.
    void background_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<QStringList>("ops");
        QTest::newRow("selected, active")
            << true << true << 252
            << QStringList{u"fillRect 0,0,252,572 0x4444FF"_s, u"line 251,0-251,572 0x8F8F8F pen 1"_s};
        QTest::newRow("selected, not active")
            << true << false << 252
            << QStringList{u"fillRect 0,0,252,572 0xCACACA"_s, u"line 251,0-251,572 0x8F8F8F pen 1"_s};
        QTest::newRow("unselected: no fill")
            << false << true << 252 << QStringList{u"line 251,0-251,572 0x8F8F8F pen 1"_s};
        // A column of 237 leaves out the line, but the fill keeps its full width of 252: it does
        // not follow columnWidth.
        QTest::newRow("scroll bar: no edge line")
            << true << true << 237 << QStringList{u"fillRect 0,0,252,572 0x4444FF"_s};
    }
    void background()
    {
        QFETCH(bool, selected);
        QFETCH(bool, active);
        QFETCH(int, columnWidth);
        QFETCH(QStringList, ops);
        RecordingCanvas canvas;
        Cell cell;
        cell.selected = selected;
        cell.active = active;
        cell.columnWidth = columnWidth;
        // The whole list is compared, so an extra operation fails the test just as a missing one
        // does.
        CellBackgroundPaint(canvas, cell);
        QCOMPARE(canvas.ops, ops);
    }

    // The eight rows are all combinations of the three flags. Dark matters only for unselected
    // rows, because a selected row has its own fill behind the text: white when active and
    // 0x2B2B2B when not, in both appearances.
    void textColour_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<uint>("colour");
        QTest::newRow("active light unselected") << true << false << false << 0x000000u;
        QTest::newRow("active light selected") << true << false << true << 0xFFFFFFu;
        QTest::newRow("active dark unselected") << true << true << false << 0xFFFFFFu;
        QTest::newRow("active dark selected") << true << true << true << 0xFFFFFFu;
        QTest::newRow("inactive light unselected") << false << false << false << 0x2B2B2Bu;
        QTest::newRow("inactive light selected") << false << false << true << 0x2B2B2Bu;
        QTest::newRow("inactive dark unselected") << false << true << false << 0x888888u;
        QTest::newRow("inactive dark selected") << false << true << true << 0x2B2B2Bu;
    }
    void textColour()
    {
        QFETCH(bool, active);
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        QFETCH(uint, colour);
        Cell cell;
        cell.active = active;
        cell.dark = dark;
        cell.selected = selected;
        // The expected number has no alpha bits, so TextColor has to return a bare 0xRRGGBB; an
        // opaque 0xFF000000 would not equal 0x000000.
        QCOMPARE(TextColor(cell), QRgb(colour));
        // Every text of the row uses it.
        auto unit = unitNamed(QStringLiteral("Studio A"));
        // The same status as the "real" kind in layouts, which draws the heading and the lines
        // below it.
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
        RecordingCanvas canvas;
        int step = 0;
        CellTextPaint(canvas, cell, unit.get(), step);
        // Builds the colour as the canvas writes it: six digits, padded with zeros, in capitals.
        // toUpper also turns the prefix into "0X", so that is put back: 0x2b2b2b becomes 0X2B2B2B
        // and then 0x2B2B2B.
        const QString hex = QStringLiteral("0x%1")
                                .arg(colour, 6, 16, QLatin1Char('0'))
                                .toUpper()
                                .replace(QStringLiteral("0X"), QStringLiteral("0x"));
        for (const QString &op : canvas.starting(QStringLiteral("text")))
            QVERIFY2(op.contains(hex), qPrintable(op));
    }

    // A text line reads: string, x and baseline y, greatest width, "cut" where a longer text is
    // shortened, colour, font. The width of 180 is the 252-pixel column less 72. Headings are 14
    // bold and the lines under them 11 plain.
    void layouts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("ops");
        const QString bold = QStringLiteral("[System 14 bold]");
        const QString plain = QStringLiteral("[System 11]");
        QTest::newRow("full, real unit")
            << "real"
            << QStringList{QStringLiteral("text \"Studio A\" 57,18 max 180 cut 0x000000 ") + bold,
                           QStringLiteral("text \"Converter\" 57,31 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("text \"X-2 - A17\" 57,44 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("picture Glintar_List_Icon 4,4")};
        // The badge follows the picture, so it lies on top wherever the two overlap. Its text has
        // a colour of its own, not the row's, and no width limit (max 0, no "cut").
        QTest::newRow("full, simulated: model number alone and the badge")
            << "simulated"
            << QStringList{QStringLiteral("text \"Studio A\" 57,18 max 180 cut 0x000000 ") + bold,
                           QStringLiteral("text \"Converter\" 57,31 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("text \"X-2\" 57,44 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("picture Glintar_List_Icon 4,4"),
                           QStringLiteral("fillRect 19,36,29,12 0x7ED9FF"),
                           QStringLiteral("text \"Sim\" 23,46 max 0 0x27353E ") + plain};
        QTest::newRow("kernel: full layout without a panel")
            << "kernel"
            << QStringList{QStringLiteral("text \"Glintar in Kernel\" 57,18 max 180 cut 0x000000 ") + bold,
                           QStringLiteral("text \"K 1.04\" 57,31 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("text \"Kernel - A17\" 57,44 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("picture Glintar_List_Icon 4,4")};
        // With a single line, the name moves from baseline 18 to 31, where other layouts have
        // their second line.
        QTest::newRow("bootloader: name alone, also with a panel")
            << "kboot"
            << QStringList{QStringLiteral("text \"Kinetis\" 57,31 max 180 cut 0x000000 ") + bold,
                           u"picture KBOOT_List_Icon 4,4"_s};
        // The whole third line gives way, the model number as well as the serial number: "X-2 -
        // A17" becomes "Not answering".
        QTest::newRow("full, not answering: said in place of the serial number")
            << "real silent"
            << QStringList{QStringLiteral("text \"Studio A\" 57,18 max 180 cut 0x000000 ") + bold,
                           QStringLiteral("text \"Converter\" 57,31 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("text \"Not answering\" 57,44 max 180 cut 0x000000 ") + plain,
                           QStringLiteral("picture Glintar_List_Icon 4,4")};
        // Baseline 37 puts the words where the bar, from y = 27 to 39, would be; neither its
        // outline nor a fill may appear.
        QTest::newRow("loading, not answering: said in place of the bar")
            << "loading silent"
            << QStringList{QStringLiteral("text \"Loading\u2026\" 57,18 max 180 cut 0x000000 ") + bold,
                           QStringLiteral("text \"Not answering\" 57,37 max 180 cut 0x000000 ") + plain,
                           u"picture Glintar_List_Icon 4,4"_s};
        // Only the outline is expected. ProgressFill is 0 while no menu is announced, and a fill
        // of no width is not drawn.
        QTest::newRow("loading, nothing announced: empty bar")
            << "loading"
            << QStringList{QStringLiteral("text \"Loading\u2026\" 57,18 max 180 cut 0x000000 ") + bold,
                           u"roundRect 58,27,180,12,12,12 0x000000"_s, u"picture Glintar_List_Icon 4,4"_s};
    }
    void layouts()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, ops);
        auto unit = unitNamed(QStringLiteral("Studio A"));
        // Every kind starts with a full identity. The layouts that leave out the model or serial
        // number must therefore do so by their own choice and not because the texts are empty.
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.modelName = QStringLiteral("Converter");
            identity.modelNumber = QStringLiteral("X-2");
            identity.serialNumber = QStringLiteral("A17");
        });
        if (kind.endsWith(QStringLiteral(" silent"))) {
            // A run of time-outs with nothing from the unit (no link here: each wait ends at once).
            for (int i = 0; i < 3; ++i)
                unit->stateMachine().WaitUntilTryingTo(CommState::RequestHeader);
            // Takes off " silent", a space and six letters, so that "real silent" goes on through
            // the "real" branch below with the time-outs already counted.
            kind.chop(7);
        }
        if (kind == QStringLiteral("real")) {
            GlintarTest::setUp(
                *unit, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
        } else if (kind == QStringLiteral("simulated")) {
            GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.simulated = true; });
        } else if (kind == QStringLiteral("kernel")) {
            // No interfaceStatus is set here, unlike for "real": the kernel variant has to reach
            // the full layout without it.
            GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.inKernel = true; });
            GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
                identity.name = QStringLiteral("Glintar in Kernel");
                identity.modelName = QStringLiteral("K 1.04");
                identity.modelNumber = QStringLiteral("Kernel");
            });
        } else if (kind == QStringLiteral("kboot")) {
            GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.kboot = true; });
            // The status that gives a real unit its full layout is set on purpose, to show that
            // the bootloader variant overrides it.
            GlintarTest::setUp(
                *unit, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
            GlintarTest::setUp(*unit,
                               [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Kinetis"); });
        } else if (kind == QStringLiteral("loading")) {
            // Only the name changes and the status stays unset. The model texts are still there,
            // so the row must prefer the bar to them.
            GlintarTest::setUp(
                *unit, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Loading\u2026"); });
        }
        RecordingCanvas canvas;
        Cell cell;
        // Active, light and unselected gives black text, the 0x000000 in all the expected lines
        // except the badge's.
        cell.active = true;
        int step = 0;
        CellTextPaint(canvas, cell, unit.get(), step);
        QCOMPARE(canvas.ops, ops);
    }

    // The widths follow 20 + 146 * complete / controls for a bar of 176: the fill starts at 20 and
    // ends at 176 - 10 = 166. For 4 of 10 this is 20 + 58.4 = 78.4, drawn as 78.
    void progressFill_data()
    {
        QTest::addColumn<int>("controls");
        QTest::addColumn<int>("complete");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("fill");
        // With no control the share would be 0 / 0, so this row also guards the division.
        QTest::newRow("menus announced, no control yet: the 20-pixel start") << 0 << 0 << false << 20;
        QTest::newRow("none complete") << 10 << 0 << false << 20;
        QTest::newRow("4 of 10: 78.4 drawn as 78") << 10 << 4 << false << 78;
        QTest::newRow("all complete") << 10 << 10 << false << 166;
        // One control of ten would give 34; a found cache counts as finished and goes straight to
        // 166.
        QTest::newRow("cache found") << 10 << 1 << true << 166;
    }
    void progressFill()
    {
        QFETCH(int, controls);
        QFETCH(int, complete);
        QFETCH(bool, cached);
        QFETCH(int, fill);
        auto unit = loadingUnit(controls, complete);
        GlintarTest::setUp(*unit,
                           [&](GlintarStateMachine::Download &download) { download.cachedMenu = cached; });
        // 176 is the inside of the 180-pixel outline, less 2 pixels at each end. The painted fill
        // below has to agree: it starts at x = 60 where the outline starts at 58.
        QCOMPARE(ProgressFill(*unit, 176), fill);
        RecordingCanvas canvas;
        int step = 0;
        CellTextPaint(canvas, Cell{}, unit.get(), step);
        QCOMPARE(canvas.starting(QStringLiteral("fillRoundRect")),
                 QStringList{QStringLiteral("fillRoundRect 60,29,%1,8,8,8 0x2B2B2B").arg(fill)});
    }

    void progressEdgeCases()
    {
        // Menu count and menus differ: nothing counted, the start only.
        auto unit = loadingUnit(10, 10);
        // Drops one of the two menus while menuCount stays 2. All ten controls are complete, which
        // would give 166 if they were counted.
        unit->SetGLMenus(unit->GLMenus().mid(0, unit->GLMenus().size() - 1));
        QCOMPARE(ProgressFill(*unit, 176), 20);
        // Nothing announced and no cache: no fill at all.
        auto idle = unitNamed(QStringLiteral("Loading\u2026"));
        QCOMPARE(ProgressFill(*idle, 176), 0);
        // Never wider than the bar, even in a very narrow column.
        QCOMPARE(ProgressFill(*loadingUnit(0, 0), 8), 8);
    }

    // The caller keeps the step and CellTextPaint moves it on by one circle per paint. The ninth
    // paint shows the first circle again and leaves the step at 1, so it has wrapped after eight.
    void spinnerGoesRoundTheEightCircles()
    {
        auto unit = unitNamed(QStringLiteral("Studio A"));
        // A bootProgress of 0 is enough for the "Starting Up" row; it replaces the name and the
        // bar.
        GlintarTest::setUp(*unit,
                           [&](GlintarStateMachine::Connection &connection) { connection.bootProgress = 0; });
        int step = 0;
        QStringList dots;
        for (int paint = 0; paint < 9; ++paint) {
            RecordingCanvas canvas;
            CellTextPaint(canvas, Cell{}, unit.get(), step);
            if (paint == 0) {
                QCOMPARE(canvas.starting(QStringLiteral("text")),
                         QStringList{u"text \"Starting Up\" 57,18 max 0 0x2B2B2B [System 14 bold]"_s});
                const QStringList circles = canvas.starting(QStringLiteral("oval"));
                QCOMPARE(circles.size(), 8);
                QCOMPARE(circles.first(), QStringLiteral("oval 58,27,12,12 0x2B2B2B"));
                QCOMPARE(circles.last(), QStringLiteral("oval 212,27,12,12 0x2B2B2B"));
                QVERIFY(canvas.starting(QStringLiteral("roundRect")).isEmpty());
            }
            dots << canvas.starting(QStringLiteral("fillOval")).join(QString());
        }
        // The circles stand 22 pixels apart, from 58 to 58 + 7 * 22 = 212. The filled dot is 8
        // wide in a circle of 12, so it sits 2 pixels further in, at 60 + 22 * i.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(dots[i], QStringLiteral("fillOval %1,29,8,8 0x2B2B2B").arg(60 + 22 * i));
        QCOMPARE(dots[8], dots[0]);
        QCOMPARE(step, 1);
    }

    // A null unit is allowed. The step must stay as it was, so a row without a unit does not push
    // the spinner on.
    void rowWithoutUnitDrawsNothing()
    {
        RecordingCanvas canvas;
        int step = 3;
        CellTextPaint(canvas, Cell{}, nullptr, step);
        QVERIFY(canvas.ops.isEmpty());
        QCOMPARE(step, 3);
    }

    void narrowerColumnShortensEverything()
    {
        auto unit = unitNamed(QStringLiteral("Loading\u2026"));
        RecordingCanvas canvas;
        Cell cell;
        // 15 pixels less than the usual 252, so the text limit and the bar both go from 180 to
        // 165; their left edges stay.
        cell.columnWidth = 237;
        int step = 0;
        CellTextPaint(canvas, cell, unit.get(), step);
        QVERIFY(canvas.ops.first().contains(QStringLiteral("max 165 cut")));
        QCOMPARE(canvas.starting(QStringLiteral("roundRect")).first(),
                 QStringLiteral("roundRect 58,27,165,12,12,12 0x2B2B2B"));
    }
};

// Runs with a QCoreApplication and needs no display, which works only as long as the row drawing
// goes through the canvas and touches no widget or window.
QTEST_GUILESS_MAIN(TestRowDrawing)
#include "tst_row_drawing.moc"
