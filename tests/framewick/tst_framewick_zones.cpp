// Hit zones, the grab and the release, and every heartbeat's drag, driven through the injected
// pointer and Shift key and direct Refresh() calls: every zone with its pointer shape, the aspect
// and Shift cases of the drag (the worked cases, the fixed-aspect corners that keep their ratio),
// the Shift lock across ticks, a pointer on another screen, and the redraw throttle.

#include "platform/overlay/AppCursor.h"
#include "support/framewick/ChangeSelection.h"
#include "support/framewick/FramewickFixture.h"
#include "support/framewick/OverlayMouse.h"

#include <QTest>
#include <limits>

using namespace fw;
using namespace FramewickTest;

namespace {
// The exact frame a press sends. Tests that grab compare against it or count it as the one frame
// before the release.
const QByteArray kBusy = QByteArray::fromHex("050101F207");
}

// The fixture is rebuilt around each test and each data row, so a grab, a held Shift or an extra
// screen left over by one case does not reach the next. Selection edges are read back from the
// application's state, sent frames from the fixture's list.
class TestFramewickZones : public QObject {
    Q_OBJECT

    std::unique_ptr<FramewickFixture> mF;

    // A frame (100, 500, 100, 400) on a 1920 x 1080 screen.
    void frameWith(qint64 aspect, qint64 left = 100, qint64 right = 500, qint64 top = 100,
                   qint64 bottom = 400)
    {
        mF->app->ReceiveSettingsFrame(QColor(0x00, 0xFF, 0x00), 0);
        mF->report(left, right, top, bottom, aspect);
        // Whatever the set-up sent is dropped here, so that the frame counts in the tests start
        // from zero.
        mF->ipc.frames.clear();
    }
    // The order is left, right, top, bottom, the same as in frameWith() and report(), not the
    // left, top, right, bottom of a rectangle. The expected lists in the data tables follow it.
    QList<qint64> edges() const
    {
        return {mF->app->selection().cropLeft, mF->app->selection().cropRight, mF->app->selection().cropTop,
                mF->app->selection().cropBottom};
    }
    // The pointer is put in place before Refresh(), which reads it. The button state is left
    // alone: a drag depends on the grab made by SelectionOpen(), not on this call.
    void tick(int x, int y)
    {
        mF->input.mouse = QPoint(x, y);
        mF->frame().Refresh();
    }
    // Gives the selection state a colour no drawing has shown yet and tells the content picture's
    // key: a redraw changes the key (a redraw of an unchanged state paints nothing).
    qint64 keyBeforeNewColour()
    {
        // The colour is written straight into the state, and the key is read afterwards, so a
        // caller compares against the picture as it was before the step under test.
        mF->app->frameColor = QColor::fromRgb(0x102030 + ++mColours);
        return mF->frame().overlayContent().cacheKey();
    }
    // Not reset between tests, so each call gives a colour different from the earlier ones:
    // 0x102031, then 0x102032 and so on.
    int mColours = 0;

private slots:
    void init()
    {
        mF = std::make_unique<FramewickFixture>();
        mF->open();
    }
    void cleanup() { mF.reset(); }

    // The corners reach 3 px into the selection and have no limit outwards. With the usual frame,
    // x up to 103 and y up to 103 is zone 1, and x from 497 is on the right side. The edge zones
    // exist for aspect 1 alone; with the other aspects what is no corner is zone 9.
    void zones_data()
    {
        QTest::addColumn<qint64>("aspect");
        QTest::addColumn<QList<qint64>>("frame");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("zone");
        const QList<qint64> usual{100, 500, 100, 400};
        QTest::newRow("3 px into the top-left corner") << qint64(0) << usual << QPoint(103, 103) << 1;
        QTest::newRow("4 px in is no corner") << qint64(0) << usual << QPoint(104, 103) << 9;
        QTest::newRow("far above and left") << qint64(0) << usual << QPoint(0, 0) << 1;
        QTest::newRow("top-right") << qint64(0) << usual << QPoint(497, 103) << 3;
        QTest::newRow("bottom-left") << qint64(0) << usual << QPoint(103, 397) << 6;
        QTest::newRow("bottom-right, far away") << qint64(2) << usual << QPoint(1900, 1000) << 8;
        // With edges at 100 and 105, x = 102 is within 3 px of both, so two corners claim the
        // point and the order of the tests decides.
        QTest::newRow("narrow frame: 1 before 3")
            << qint64(0) << QList<qint64>{100, 105, 100, 400} << QPoint(102, 50) << 1;
        QTest::newRow("narrow frame: 6 before 8")
            << qint64(0) << QList<qint64>{100, 105, 100, 400} << QPoint(102, 900) << 6;
        // The same tie in height: y = 102 lies within 3 px of both 100 and 105.
        QTest::newRow("low frame: 1 before 6")
            << qint64(0) << QList<qint64>{100, 500, 100, 105} << QPoint(50, 102) << 1;
        QTest::newRow("4:3 edge middle moves") << qint64(0) << usual << QPoint(300, 90) << 9;
        QTest::newRow("16:9 side middle moves") << qint64(2) << usual << QPoint(90, 250) << 9;
        QTest::newRow("none yet moves") << qint64(-1) << usual << QPoint(300, 90) << 9;
        QTest::newRow("Manual top band") << qint64(1) << usual << QPoint(300, 90) << 2;
        QTest::newRow("Manual bottom band") << qint64(1) << usual << QPoint(300, 410) << 7;
        // (300, 250) is the middle in both directions, so it lies in the vertical and the
        // horizontal strip; the vertical one wins, and at this height it gives the bottom edge.
        QTest::newRow("Manual centre is bottom") << qint64(1) << usual << QPoint(300, 250) << 7;
        // Only x counts for this strip: 305 is 5 away from the middle at 300, however far below
        // the frame the point lies.
        QTest::newRow("Manual strip runs across the screen") << qint64(1) << usual << QPoint(305, 1000) << 7;
        // The horizontal strip turns from left to right at the right edge itself, not at the
        // middle: 499 still gives zone 4, 500 gives zone 5.
        QTest::newRow("Manual left of the right edge") << qint64(1) << usual << QPoint(499, 250) << 4;
        QTest::newRow("Manual on the right edge") << qint64(1) << usual << QPoint(500, 250) << 5;
        // The middle is (100 + 500) / 2 = 300, and 290 is exactly 10 away, which is already
        // outside.
        QTest::newRow("Manual strip is strict") << qint64(1) << usual << QPoint(290, 90) << 9;
        QTest::newRow("Manual strip is strict, right") << qint64(1) << usual << QPoint(310, 90) << 9;
        // The middle is 300.5, so 291 is 9.5 away and inside. A middle rounded up to 301 would put
        // it exactly 10 away and turn the zone into 9.
        QTest::newRow("Manual odd width: half-pixel middle")
            << qint64(1) << QList<qint64>{100, 501, 100, 400} << QPoint(291, 90) << 2;
        QTest::newRow("Manual elsewhere moves") << qint64(1) << usual << QPoint(150, 150) << 9;
    }
    void zones()
    {
        QFETCH(qint64, aspect);
        QFETCH(QList<qint64>, frame);
        QFETCH(QPoint, point);
        QFETCH(int, zone);
        frameWith(aspect, frame[0], frame[1], frame[2], frame[3]);
        QCOMPARE(mF->frame().GetLocation(point.x(), point.y()), zone);
    }

    // The points lie on the drawn band outside the selection, since the press has to land on one
    // of the overlay's windows. The aspect is 1, the one that offers all nine zones.
    void grabShowsTheZonesPointerAndReleaseSends_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("cursor");
        QTest::newRow("1") << QPoint(90, 90) << 1 << int(Qt::SizeFDiagCursor);
        QTest::newRow("2") << QPoint(300, 90) << 2 << int(Qt::SizeVerCursor);
        QTest::newRow("3") << QPoint(510, 90) << 3 << int(Qt::SizeBDiagCursor);
        QTest::newRow("4") << QPoint(90, 250) << 4 << int(Qt::SizeHorCursor);
        QTest::newRow("5") << QPoint(510, 250) << 5 << int(Qt::SizeHorCursor);
        QTest::newRow("6") << QPoint(90, 410) << 6 << int(Qt::SizeBDiagCursor);
        QTest::newRow("7") << QPoint(300, 410) << 7 << int(Qt::SizeVerCursor);
        // 100 px from the middle at 300 and beyond the corner's 103, so neither a strip nor a
        // corner takes the point.
        QTest::newRow("8") << QPoint(510, 410) << 8 << int(Qt::SizeFDiagCursor);
        QTest::newRow("9") << QPoint(200, 97) << 9
                           << int(Qt::SizeAllCursor); // on the band: nothing of the overlay lies inside
    }
    void grabShowsTheZonesPointerAndReleaseSends()
    {
        QFETCH(QPoint, point);
        QFETCH(int, zone);
        QFETCH(int, cursor);
        frameWith(1);
        Framewick &frame = mF->frame();
        // The widget that took the press is kept, because the move and the release must go to the
        // same one.
        QWidget *pressed = OverlayMouse::press(frame, point);
        QVERIFY(pressed);
        QCOMPARE(frame.status, 1);
        QCOMPARE(frame.activeHandle, zone);
        QCOMPARE(int(AppCursor::current()), cursor);
        // A grab multiplies the resting opacity of 0.85 by 0.85 once more, giving 0.7225; the
        // release has to bring back 0.85 exactly once.
        QCOMPARE(frame.Alpha(), 0.85 * 0.85);
        QCOMPARE(mF->ipc.frames, QByteArrayList{kBusy});
        // The press stores the pointer and the edges as they were; the ticks of a drag work out
        // their result from these and not from the previous tick.
        QCOMPARE(frame.clickPosX, point.x());
        QCOMPARE(frame.previousCropRight, 500);

        // Moving with the button held keeps the pointer; the release restores everything.
        mF->input.buttonDown = true;
        OverlayMouse::move(frame, pressed, point + QPoint(3, 3));
        QCOMPARE(int(AppCursor::current()), cursor);
        OverlayMouse::release(frame, pressed, point);
        QCOMPARE(frame.status, 0);
        QCOMPARE(frame.activeHandle, 0);
        QCOMPARE(int(AppCursor::current()), int(Qt::ArrowCursor));
        QCOMPARE(frame.Alpha(), 0.85);
        QCOMPARE(mF->ipc.frames.size(), 2);
        // The test calls no Refresh() between press and release, so the selection sent is still
        // the one frameWith() set: 100, 500, 100, 400.
        QCOMPARE(mF->ipc.frames.last(), QByteArray::fromHex("0E010100 0064 01F4 0064 0190 01 A1"));
    }

    void moveWithoutButtonResetsThePointer()
    {
        frameWith(0);
        // A shape other than the arrow is set first, otherwise the reset could not be told from a
        // pointer that was never changed.
        AppCursor::set(Qt::SizeAllCursor);
        mF->input.buttonDown = false;
        const OverlayWindow::WindowPoint band = mF->frame().windowAt(QPoint(90, 250));
        QVERIFY(band.window);
        QTest::mouseMove(band.window, band.local);
        QCOMPARE(int(AppCursor::current()), int(Qt::ArrowCursor));
    }

    // The release sends the selection whether or not a grab came before it. Without a press there
    // is no busy frame, so the list holds one frame instead of two.
    void releaseWithoutPressSendsTheUnchangedSelection()
    {
        frameWith(2);
        mF->frame().SelectionClose();
        QCOMPARE(mF->frame().status, 0);
        QCOMPARE(mF->ipc.frames.size(), 1);
        QCOMPARE(mF->ipc.frames.first().left(4), QByteArray::fromHex("0E010100"));
        // The aspect given to frameWith() comes back at index 12.
        QCOMPARE(mF->ipc.frames.first().at(12), char(2));
    }

    // Each row is worked out from the edges at the press plus the pointer's way from the grab
    // point. Fixed aspects take the height from the width and ignore the pointer's y at the
    // corners.
    void drag_data()
    {
        QTest::addColumn<qint64>("aspect");
        QTest::addColumn<QList<qint64>>("frame");
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<int>("zone"); // 0: the zone under the grab point
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QList<qint64>>("expected");
        const QList<qint64> usual{100, 500, 100, 400};
        using L = QList<qint64>;
        // Left moves by 50 to 150, so the width is 350 and the height 350 * 3 / 4 = 262.5. The top
        // is 400 - 262.5 = 137.5, cut to 137.
        QTest::newRow("4:3 top-left: top truncated toward zero")
            << qint64(0) << usual << QPoint(100, 100) << 0 << false << QPoint(150, 130)
            << L{150, 500, 137, 400};
        // The width is 351 and the height 263.25, so the bottom is 363; the pointer's y of 999
        // plays no part.
        QTest::newRow("4:3 bottom-right: height from the width")
            << qint64(0) << usual << QPoint(500, 400) << 0 << false << QPoint(451, 999)
            << L{100, 451, 100, 363};
        // Left would be 450, only 50 from the right edge, so it is held at 400. The height then
        // follows the held width: 100 * 3 / 4 = 75, and 400 - 75 = 325.
        QTest::newRow("4:3 top-left past the minimum keeps 4:3")
            << qint64(0) << usual << QPoint(100, 100) << 0 << false << QPoint(450, 100)
            << L{400, 500, 325, 400};
        QTest::newRow("4:3 top-right past the minimum keeps 4:3")
            << qint64(0) << usual << QPoint(500, 100) << 0 << false << QPoint(150, 100)
            << L{100, 200, 325, 400};
        QTest::newRow("4:3 bottom-left past the minimum keeps 4:3")
            << qint64(0) << usual << QPoint(100, 400) << 0 << false << QPoint(450, 400)
            << L{400, 500, 100, 175};
        QTest::newRow("4:3 bottom-right past the minimum")
            << qint64(0) << usual << QPoint(500, 400) << 0 << false << QPoint(150, 400)
            << L{100, 200, 100, 175};
        QTest::newRow("16:9 bottom-right past the minimum")
            << qint64(2) << usual << QPoint(500, 400) << 0 << false << QPoint(150, 400)
            << L{100, 200, 100, 156};
        // At the minimum width the height is cut first: 56.25 becomes 56, and 400 - 56 = 344.
        // Cutting the top instead would give 343.75 and so 343.
        QTest::newRow("16:9 top-left past the minimum ends 100 x 56")
            << qint64(2) << usual << QPoint(100, 100) << 0 << false << QPoint(450, 100)
            << L{400, 500, 344, 400};
        QTest::newRow("16:9 top-right past the minimum ends 100 x 56")
            << qint64(2) << usual << QPoint(500, 100) << 0 << false << QPoint(150, 100)
            << L{100, 200, 344, 400};
        QTest::newRow("16:9 bottom-left past the minimum ends 100 x 56")
            << qint64(2) << usual << QPoint(100, 400) << 0 << false << QPoint(450, 400)
            << L{400, 500, 100, 156};
        // One pixel wider than the minimum, the top itself is cut: 101 * 9 / 16 = 56.8125, and 400
        // - 56.8125 = 343.1875 gives 343. Together with the row that ends at 344, this pins both
        // ways of rounding.
        QTest::newRow("16:9 top-left one past the minimum: top truncated toward zero")
            << qint64(2) << usual << QPoint(100, 100) << 0 << false << QPoint(399, 100)
            << L{399, 500, 343, 400};
        // The frame was 400 x 300 at the press. The new width of 320 gives a height of 320 * 300 /
        // 400 = 240, hence top 160, and the pointer's y of 0 is ignored.
        QTest::newRow("Manual+Shift top-left keeps the mouse-down ratio")
            << qint64(1) << usual << QPoint(100, 100) << 0 << true << QPoint(180, 0) << L{180, 500, 160, 400};
        QTest::newRow("Manual top-left follows the pointer")
            << qint64(1) << usual << QPoint(100, 100) << 0 << false << QPoint(180, 130)
            << L{180, 500, 130, 400};
        QTest::newRow("Manual top-left minimum height") << qint64(1) << usual << QPoint(100, 100) << 0
                                                        << false << QPoint(150, 350) << L{150, 500, 300, 400};
        // Manual with Shift takes the height from the width before the minimum width holds it:
        // a tall frame pushed below 100 wide keeps only the minimum height of 100.
        QTest::newRow("Manual+Shift top-left past the minimum: height from the narrower width")
            << qint64(1) << L{100, 300, 100, 500} << QPoint(100, 100) << 0 << true << QPoint(250, 100)
            << L{200, 300, 400, 500};
        // The pointer asks for a width of 50, which at 200 x 400 gives a height of 100 and bottom
        // 200. Only then is the width raised to 100. With the minimum applied first, the height
        // would have been 200.
        QTest::newRow("Manual+Shift bottom-right past the minimum: height from the narrower width")
            << qint64(1) << L{100, 300, 100, 500} << QPoint(300, 500) << 0 << true << QPoint(150, 500)
            << L{100, 200, 100, 200};
        // A width of 0 at the press leaves nothing to divide by, so the top follows the pointer to
        // 30 as without Shift. The left edge asks for 50 and is held 100 from the right, at 0. The
        // zone is given because the test is about corner 1 alone.
        QTest::newRow("Manual+Shift on a zero-wide frame has no ratio")
            << qint64(1) << L{100, 100, 100, 400} << QPoint(100, 100) << 1 << true << QPoint(50, 30)
            << L{0, 100, 30, 400};
        QTest::newRow("none yet: corner follows, no minimum height at the top")
            << qint64(-1) << usual << QPoint(100, 100) << 0 << false << QPoint(150, 390)
            << L{150, 500, 390, 400};
        // For aspect -1 this corner is the one with a minimum height: the bottom asks for 150 and
        // is held at 200, while the top-left and bottom-left rows may end lower than 100.
        QTest::newRow("none yet: bottom-right keeps 100 high")
            << qint64(-1) << usual << QPoint(500, 400) << 0 << false << QPoint(550, 150)
            << L{100, 550, 100, 200};
        QTest::newRow("none yet: no minimum height at the bottom-left")
            << qint64(-1) << usual << QPoint(100, 400) << 0 << false << QPoint(150, 150)
            << L{150, 500, 100, 150};
        QTest::newRow("Manual bottom-left minimum height")
            << qint64(1) << usual << QPoint(100, 400) << 0 << false << QPoint(150, 150)
            << L{150, 500, 100, 200};
        QTest::newRow("Manual top edge stops 100 above the bottom")
            << qint64(1) << usual << QPoint(300, 100) << 2 << false << QPoint(300, 390)
            << L{100, 500, 300, 400};
        QTest::newRow("Manual bottom edge") << qint64(1) << usual << QPoint(300, 400) << 7 << false
                                            << QPoint(999, 450) << L{100, 500, 100, 450};
        QTest::newRow("Manual left edge stops 100 left of the right")
            << qint64(1) << usual << QPoint(100, 250) << 4 << false << QPoint(480, 250)
            << L{400, 500, 100, 400};
        QTest::newRow("Manual right edge") << qint64(1) << usual << QPoint(500, 250) << 5 << false
                                           << QPoint(700, 0) << L{100, 700, 100, 400};
        // The hit test never gives an edge zone for this aspect, so the zone is forced. The drag
        // must ignore it by itself.
        QTest::newRow("4:3 edge zone changes nothing")
            << qint64(0) << usual << QPoint(300, 100) << 2 << false << QPoint(300, 390) << usual;
        QTest::newRow("16:9 edge zone changes nothing")
            << qint64(2) << usual << QPoint(500, 250) << 5 << false << QPoint(900, 250) << usual;
        // The move of -150 would put the top at -50. It stops at 0 and the bottom at 300, so the
        // height of 300 is kept.
        QTest::newRow("whole frame stops at the top") << qint64(0) << usual << QPoint(300, 250) << 0 << false
                                                      << QPoint(300, 100) << L{100, 500, 0, 300};
        QTest::newRow("whole frame stops at the right")
            << qint64(0) << usual << QPoint(300, 250) << 0 << false << QPoint(1900, 250)
            << L{1520, 1920, 100, 400};
        // The pointer moved by -300 and +829. Left stops at 0 and the bottom at 1080, each axis on
        // its own, with the size unchanged.
        QTest::newRow("whole frame stops at the left and bottom")
            << qint64(0) << usual << QPoint(300, 250) << 0 << false << QPoint(0, 1079)
            << L{0, 400, 780, 1080};
        QTest::newRow("corners may leave the screen")
            << qint64(1) << usual << QPoint(100, 100) << 0 << false << QPoint(0, 0) << L{0, 500, 0, 400};
    }
    void drag()
    {
        QFETCH(qint64, aspect);
        QFETCH(QList<qint64>, frame);
        QFETCH(QPoint, grab);
        QFETCH(int, zone);
        QFETCH(bool, shift);
        QFETCH(QPoint, pointer);
        QFETCH(QList<qint64>, expected);
        frameWith(aspect, frame[0], frame[1], frame[2], frame[3]);
        Framewick &fw = mF->frame();
        fw.SelectionOpen(grab.x(), grab.y());
        // Set after SelectionOpen(), which writes the zone it found under the point and would
        // overwrite an earlier value.
        if (zone)
            fw.activeHandle = zone;
        // This is the Shift the corners read for keeping the ratio. The axis lock of a whole-frame
        // move reads asyncShift instead.
        mF->input.shift = shift;
        tick(pointer.x(), pointer.y());
        QCOMPARE(edges(), expected);
        // Every tick starts again from the mouse-down state: the same pointer gives the same edges.
        tick(pointer.x() + 1, pointer.y());
        // The step one pixel aside matters: a tick at an unchanged point does not work the drag
        // out again, so two equal ticks in a row would prove nothing. If ticks added up, the way
        // back would show it.
        tick(pointer.x(), pointer.y());
        QCOMPARE(edges(), expected);
        QVERIFY(mF->ipc.frames.size() == 1); // the busy frame only; the release sends the rest
    }

    // The edges are in the unit's raster: a moved whole frame stays inside it with its size, on a
    // 1920 x 1080 screen whatever the raster's size.
    void wholeFrameStaysInTheUnitsRaster_data()
    {
        QTest::addColumn<QSize>("raster");
        QTest::addColumn<QList<qint64>>("frame");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        const L usual{100, 500, 100, 400};
        const L wide{400, 3440, 200, 1960};
        // A move of 1600 would end at 2100, so the frame stops with its right edge at 1280 and its
        // left at 880, although the screen goes on to 1920.
        QTest::newRow("smaller: stops at its right")
            << QSize(1280, 720) << usual << QPoint(1900, 250) << L{880, 1280, 100, 400};
        QTest::newRow("smaller: stops at its bottom")
            << QSize(1280, 720) << usual << QPoint(300, 1000) << L{100, 500, 420, 720};
        QTest::newRow("equal: stops at the right")
            << QSize(1920, 1080) << usual << QPoint(1900, 250) << L{1520, 1920, 100, 400};
        // One screen pixel moves the edges by one raster pixel: a way of (100, 50) shifts them by
        // just that, with no scaling between the two sizes.
        QTest::newRow("larger: moves freely inside it")
            << QSize(3840, 2160) << wide << QPoint(400, 300) << L{500, 3540, 250, 2010};
        QTest::newRow("larger: stops at its right and bottom")
            << QSize(3840, 2160) << wide << QPoint(1900, 1000) << L{800, 3840, 400, 2160};
        QTest::newRow("larger: stops at its top")
            << QSize(3840, 2160) << wide << QPoint(0, 0) << L{100, 3140, 0, 1760};
        QTest::newRow("a frame beyond the screen moves inside the raster")
            << QSize(3840, 2160) << L{2000, 3000, 1200, 1800} << QPoint(310, 240)
            << L{2010, 3010, 1190, 1790};
        // The frame is 1500 x 900 and cannot fit. The far edges win over the near ones: right 1280
        // and bottom 720, leaving left at -220 and top at -180.
        QTest::newRow("larger than the raster: ends at its far edges")
            << QSize(1280, 720) << L{0, 1500, 0, 900} << QPoint(310, 260) << L{-220, 1280, -180, 720};
    }
    void wholeFrameStaysInTheUnitsRaster()
    {
        QFETCH(QSize, raster);
        QFETCH(QList<qint64>, frame);
        QFETCH(QPoint, pointer);
        QFETCH(QList<qint64>, expected);
        mF->app->ReceiveSettingsFrame(QColor(0x00, 0xFF, 0x00), 0);
        mF->report(frame[0], frame[1], frame[2], frame[3], 0, raster.width(), raster.height());
        mF->ipc.frames.clear();
        Framewick &fw = mF->frame();
        fw.SelectionOpen(300, 250);
        // Forced because the point is not in zone 9 for every row: with the frame starting at
        // (2000, 1200) it lies above and left of the corner, which is zone 1.
        fw.activeHandle = 9;
        tick(pointer.x(), pointer.y());
        QCOMPARE(edges(), expected);
        fw.SelectionClose();
        QCOMPARE(edges(), expected); // what the release sends
    }

    void shiftLocksTheMoveOverTicks()
    {
        frameWith(0);
        Framewick &fw = mF->frame();
        fw.SelectionOpen(300, 250);
        mF->input.asyncShift = true;
        tick(340, 260); // x leads: y is dropped, the move locks to x
        QCOMPARE(edges(), (QList<qint64>{140, 540, 100, 400}));
        QVERIFY(fw.moveX);
        QVERIFY(!fw.moveY);
        tick(345, 400); // y leads now: x goes back to the mouse-down, y stays locked
        QCOMPARE(edges(), (QList<qint64>{100, 500, 100, 400}));
        QVERIFY(!fw.moveY);
        mF->input.asyncShift = false;
        tick(345, 400); // Shift up: both axes free again
        // Both ways count from the press again: 45 in x and 150 in y, with nothing left over from
        // the locked ticks.
        QCOMPARE(edges(), (QList<qint64>{145, 545, 250, 550}));
        QVERIFY(fw.moveX && fw.moveY);

        fw.SelectionClose();
        mF->report(100, 500, 100, 400, 0, 1920, 1081); // a changed report applies
        // This report differs from the one just before it in the raster's height, so it applies as
        // well and puts the edges and the 1080 lines back for the second grab.
        mF->report(100, 500, 100, 400, 0);
        fw.SelectionOpen(300, 250);
        mF->input.asyncShift = true;
        tick(340, 290); // equal deltas lock nothing
        QCOMPARE(edges(), (QList<qint64>{140, 540, 140, 440}));
        QVERIFY(fw.moveX && fw.moveY);
    }

    void pointerOnAnotherScreenPausesTheDrag()
    {
        mF->screens << screen(1920, 0, 1280, 1024);
        frameWith(1);
        Framewick &fw = mF->frame();
        fw.SelectionOpen(150, 150);
        tick(250, 200);
        QCOMPARE(edges(), (QList<qint64>{200, 600, 150, 450}));
        // One key serves both ticks that follow: the new colour is still undrawn after the first,
        // so a redraw by either would change the key.
        const qint64 drawn = keyBeforeNewColour();
        tick(2500, 100); // on screen 1: nothing changes, nothing is redrawn
        QCOMPARE(edges(), (QList<qint64>{200, 600, 150, 450}));
        QCOMPARE(fw.overlayContent().cacheKey(), drawn);
        tick(250, 200); // the pointer stands still: no redraw either
        QCOMPARE(fw.overlayContent().cacheKey(), drawn);
        tick(160, 150); // back, the edges follow at once
        // 10 px from the press point in x and none in y, so the pause and the earlier move to
        // (200, 150) leave no trace.
        QCOMPARE(edges(), (QList<qint64>{110, 510, 100, 400}));
    }

    void noDragWhileNotHeld()
    {
        frameWith(1);
        Framewick &fw = mF->frame();
        // A zone alone starts no drag: status is still 0 because SelectionOpen() was not called,
        // and that is what keeps the tick from moving anything.
        fw.activeHandle = 9;
        const qint64 drawn = keyBeforeNewColour();
        tick(900, 900);
        QCOMPARE(edges(), (QList<qint64>{100, 500, 100, 400}));
        QCOMPARE(fw.overlayContent().cacheKey(), drawn);
    }

    void smartUpdateRedrawsOnlyForANewPointOrWhenForced()
    {
        frameWith(0);
        Framewick &fw = mF->frame();
        // Each call brings its own new colour, so a redraw shows up even where the point is the
        // same as before.
        auto redrawn = [this, &fw](qint64 x, qint64 y, bool force) {
            const qint64 before = keyBeforeNewColour();
            fw.SmartUpdate(x, y, force);
            return fw.overlayContent().cacheKey() != before;
        };
        QVERIFY(redrawn(5, 7, false));
        QVERIFY(!redrawn(5, 7, false));
        QVERIFY(redrawn(5, 7, true));
        QVERIFY(redrawn(5, 8, false));
        // The settings frame's forced (0, 0) leaves (0, 0) as the last point.
        mF->app->ReceiveSettingsFrame(QColor(0, 0, 255), 0);
        QCOMPARE(fw.lastX, 0);
        QCOMPARE(fw.lastY, 0);
        fw.SelectionOpen(150, 150);
        const qint64 before = keyBeforeNewColour();
        tick(0, 0);
        // The grab does not touch the last point, so a tick at (0, 0) counts as a pointer standing
        // still and draws nothing, although it is 150 px from the press.
        QCOMPARE(fw.overlayContent().cacheKey(), before);
    }

    void hugeEdgesNeverOverflow()
    {
        // Edges far outside any screen (a later control page may send any number): the hit test and
        // a drag on every zone run without overflow (the sanitizer build checks the arithmetic).
        frameWith(1);
        constexpr qint64 huge = std::numeric_limits<qint64>::max();
        for (int zone = 1; zone <= 9; ++zone) {
            // Set afresh for each zone, since the drag before has changed them. The last value is
            // the smallest qint64, which has no positive counterpart, and the edges are inside out
            // as well.
            setEdges(*mF->app, -huge, huge, huge, -huge - 1);
            QVERIFY(mF->frame().GetLocation(huge, -huge) >= 1);
            mF->frame().SelectionOpen(5, 5);
            mF->frame().activeHandle = zone;
            // Odd zones run with Shift and even ones without, so both ways of working out a
            // corner's height are covered: 1 and 3 with it, 6 and 8 without.
            mF->input.shift = zone % 2;
            tick(700, 900);
            mF->frame().SelectionClose();
            // Half the range leaves room to add or subtract two such values without overflow.
            QVERIFY(std::abs(mF->app->selection().cropLeft) < huge / 2);
        }
    }

    void initDuringAGrabStopsTheDrag()
    {
        frameWith(0);
        Framewick &fw = mF->frame();
        fw.SelectionOpen(150, 150);
        fw.Init();
        QCOMPARE(fw.status, 0);
        // Init() leaves a zone set, so it is the cleared status that makes the next tick do
        // nothing.
        QCOMPARE(fw.activeHandle, 9);
        tick(400, 400);
        QCOMPARE(edges(), (QList<qint64>{100, 500, 100, 400}));
    }
};

QTEST_MAIN(TestFramewickZones)
#include "tst_framewick_zones.moc"
