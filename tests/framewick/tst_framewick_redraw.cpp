// The frame's partial redraw against a whole one: a table of moves (every corner and edge
// dragged, the whole frame pushed against the screen's edges, aspect changes, the warning on,
// moving and off, a colour change, hide and show, a new screen size, frames turned inside out or
// far outside, wholly off the screen and back) played on the application's frame, which repaints
// only what changed, while a second frame over the same selection state repaints and composes
// everything. After each move both pictures, the composed image and the input shape must be the
// same; the overlay's windows must lie on the shape alone (none over the selection's inside),
// their pixels must show the composition there and see-through everywhere else, and they must be
// mapped exactly while the frame is shown with a pixel to show; and a drag tick must repaint only
// around the frame.

#include "platform/overlay/OverlayPiece.h"
#include "support/framewick/FramewickFixture.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QTest>
#include <functional>

using namespace fw;
using namespace FramewickTest;

namespace {

// Records the region of every paint event the overlay's windows get, in screen pixels.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *piece = qobject_cast<OverlayPiece *>(watched); piece && event->type() == QEvent::Paint)
            painted |= static_cast<QPaintEvent *>(event)->region().translated(piece->pos());
        return false;
    }
    QRegion painted;
};

// A window's pixels as its last repaints left them: the offscreen platform keeps them in an image
// of its own for each window.
QImage shown(QWidget &window)
{
    QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? *static_cast<QImage *>(device) : QImage();
}

// Every pixel of every window of the overlay shows the composed one on the input shape, and is
// painted see-through off it (black: the offscreen store has no alpha), so that a window system
// which shows the windows whole shows no band that was there before. An empty answer when it
// holds; else what differs.
QString windowsShowComposition(Framewick &frame)
{
    const QImage &composed = frame.composeImage();
    const QRegion &shape = frame.composeInputShape();
    for (QWidget *window : frame.windows()) {
        const QImage pixels = shown(*window);
        if (pixels.size() != window->size())
            return QStringLiteral("a window of %1x%2 holds %3x%4 pixels")
                .arg(window->width())
                .arg(window->height())
                .arg(pixels.width())
                .arg(pixels.height());
        const QPoint at = window->pos() - QPoint(frame.Left(), frame.Top());
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const QPoint p = at + QPoint(x, y);
                const QRgb expected = shape.contains(p) ? composed.pixel(p) & 0xFFFFFF : 0;
                if ((pixels.pixel(x, y) & 0xFFFFFF) != expected)
                    return QStringLiteral("at %1,%2 the window shows %3, not %4")
                        .arg(p.x())
                        .arg(p.y())
                        .arg(pixels.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                        .arg(expected, 6, 16, QLatin1Char('0'));
            }
    }
    return {};
}

// The windows lie on the shape: together they hold all of it, none reaches into the selection
// further than its handles do (a click there must reach the windows beneath on a compositor that
// goes by window rectangles), and what they hold off the shape is a small part of what they hold.
QString windowsCoverOnlyTheShape(Framewick &frame, const SelectionReport &s)
{
    const QRegion &shape = frame.composeInputShape() & QRect(0, 0, frame.Width(), frame.Height());
    const QRect inside(QPoint(int(s.cropLeft) + 6, int(s.cropTop) + 6),
                       QPoint(int(s.cropRight) - 7, int(s.cropBottom) - 7)); // none when inside out
    QRegion covered;
    qint64 pixels = 0;
    for (QWidget *window : frame.windows()) {
        const QRect area(window->pos() - QPoint(frame.Left(), frame.Top()), window->size());
        if (inside.isValid() && area.intersects(inside))
            return QStringLiteral("a window over %1,%2 %3x%4 reaches into the selection")
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height());
        covered += area;
        pixels += qint64{area.width()} * area.height();
    }
    if (!(shape - covered).isEmpty())
        return QStringLiteral("the windows leave part of the shape uncovered");
    qint64 shapePixels = 0;
    for (const QRect &rect : shape)
        shapePixels += qint64{rect.width()} * rect.height();
    if (pixels - shapePixels > shapePixels / 8 + 512)
        return QStringLiteral("the windows hold %1 pixels for a shape of %2").arg(pixels).arg(shapePixels);
    return {};
}

// The pixels whose mask is not white, row by row: the input shape worked out apart from the
// overlay's own code.
QRegion maskShape(const QImage &mask, QSize size)
{
    QRegion shape;
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        QRegion row;
        for (int x = 0; x < size.width();) {
            if ((m[x] & 0xFF) == 0xFF) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size.width() && (m[x] & 0xFF) != 0xFF)
                ++x;
            row += QRect(start, y, x - start, 1);
        }
        shape += row;
    }
    return shape;
}

} // namespace

class TestFramewickRedraw : public QObject {
    Q_OBJECT

    std::unique_ptr<FramewickFixture> mF;
    // Drawn over the same state, always whole: the reference.
    std::unique_ptr<Framewick> mReference;

    Framewick &frame() { return mF->frame(); }

    void press(int x, int y)
    {
        mF->input.mouse = QPoint(x, y);
        mF->input.buttonDown = true;
        frame().SelectionOpen(x, y);
    }
    void tick(int x, int y)
    {
        mF->input.mouse = QPoint(x, y);
        frame().Refresh();
    }

    struct Move {
        QString name;
        std::function<void()> act;
    };
    std::vector<Move> mMoves;

    void add(const QString &name, std::function<void()> act) { mMoves.push_back({name, std::move(act)}); }
    // The press and the first tick, the further ticks, and the release; the last tick goes back
    // to the press point, so the frame ends where it started.
    void addDrag(const QString &name, QPoint from, int zone, const QList<QPoint> &moves)
    {
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const QPoint to = from + moves[i];
            add(QStringLiteral("%1, tick to %2,%3").arg(name).arg(to.x()).arg(to.y()), [=, this] {
                if (i == 0) {
                    press(from.x(), from.y());
                    QCOMPARE(frame().activeHandle, zone);
                }
                tick(to.x(), to.y());
            });
        }
        add(name + QStringLiteral(", released"), [this] {
            mF->input.buttonDown = false;
            frame().SelectionClose();
        });
    }

    // After each move, the application's frame against the reference drawn whole.
    void playMoves()
    {
        for (const Move &move : mMoves) {
            move.act();
            if (QTest::currentTestFailed())
                return;
            compare(move.name);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void compare(const QString &step)
    {
        Framewick &f = frame();
        if (!mReference || mReference->Width() != f.Width() || mReference->Height() != f.Height()) {
            mReference = std::make_unique<Framewick>(*mF->app);
            mReference->Init();
        }
        mReference->activeHandle = f.activeHandle;
        mReference->setAlpha(f.Alpha());
        mReference->DrawFrameWhole();
        mReference->UpdateWhole();
        QVERIFY2(f.contentAsDrawn() == mReference->contentAsDrawn(),
                 qPrintable(step + QStringLiteral(": content picture")));
        QVERIFY2(f.maskAsDrawn() == mReference->maskAsDrawn(),
                 qPrintable(step + QStringLiteral(": mask picture")));
        QVERIFY2(f.composeImage() == mReference->composeImage(),
                 qPrintable(step + QStringLiteral(": composed image")));
        QVERIFY2((f.composeInputShape() ^ mReference->composeInputShape()).isEmpty(),
                 qPrintable(step + QStringLiteral(": input shape")));
        const QRegion expected = maskShape(mReference->maskAsDrawn(), f.composeImage().size());
        QVERIFY2(
            (f.composeInputShape() ^ expected).isEmpty() ||
                (expected.isEmpty() && !f.composeInputShape().intersects(QRect(0, 0, f.Width(), f.Height()))),
            qPrintable(step + QStringLiteral(": input shape against the mask")));
        // A window left mapped with nothing to show may keep its last pixels on a compositor's
        // screen.
        QVERIFY2(f.Mapped() == (f.Visible() && !expected.isEmpty()),
                 qPrintable(step + QStringLiteral(": windows mapped while shown with a pixel to show")));
        if (!f.Mapped())
            return;
        const QString cover = windowsCoverOnlyTheShape(f, mF->app->selection());
        QVERIFY2(cover.isEmpty(), qPrintable(step + QStringLiteral(": ") + cover));
        // What the windows show after their partial repaints: the composition, and nothing off it.
        QCoreApplication::processEvents();
        const QString shows = windowsShowComposition(f);
        QVERIFY2(shows.isEmpty(), qPrintable(step + QStringLiteral(": ") + shows));
    }

private slots:
    void init()
    {
        mF = std::make_unique<FramewickFixture>();
        mF->open();
        mF->app->ReceiveSettingsFrame(QColor(0x00, 0xA0, 0xFF), 0);
        // The control window makes the program active; were the frame shown by then, the
        // activation would replace it with a new one in the middle of the moves.
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    }
    void cleanup()
    {
        mReference.reset();
        mF.reset();
    }

    void partialRedrawMatchesWholeRedraw()
    {
        // Manual, 1000 x 500 at (400, 300): all eight handles, no warning.
        add(QStringLiteral("first report"), [this] {
            mF->report(400, 1400, 300, 800, 1);
            QVERIFY(QTest::qWaitFor([this] { return frame().onScreen(); }));
        });
        // Small and large steps, one that shrinks the frame to its minimum, and back.
        const QList<QPoint> moves{{-30, -20},  {-31, -20}, {45, 17}, {300, 200},
                                  {1200, 600}, {-250, 3},  {0, 0}};
        addDrag(QStringLiteral("top-left corner"), {401, 301}, 1, moves);
        addDrag(QStringLiteral("top edge"), {900, 290}, 2, moves);
        addDrag(QStringLiteral("top-right corner"), {1398, 301}, 3, moves);
        addDrag(QStringLiteral("left edge"), {390, 550}, 4, moves);
        addDrag(QStringLiteral("right edge"), {1410, 550}, 5, moves);
        addDrag(QStringLiteral("bottom-left corner"), {401, 798}, 6, moves);
        addDrag(QStringLiteral("bottom edge"), {900, 810}, 7, moves);
        addDrag(QStringLiteral("bottom-right corner"), {1398, 798}, 8, moves);
        // Pushed against the top-left and the bottom-right edge of the screen.
        addDrag(QStringLiteral("whole frame"), {700, 290}, 9,
                {{5, 1}, {-2000, -2000}, {-1, 0}, {3000, 3000}, {0, 0}});

        add(QStringLiteral("4:3"), [this] { mF->report(300, 1100, 200, 800, 0); });
        addDrag(QStringLiteral("4:3 corner"), {301, 201}, 1, {{40, 40}, {-17, 9}, {0, 0}});
        add(QStringLiteral("16:9"), [this] { mF->report(300, 1100, 200, 650, 2); });
        add(QStringLiteral("Manual, odd size"), [this] { mF->report(301, 1100, 200, 651, 1); });

        add(QStringLiteral("warning on"), [this] { mF->report(301, 1100, 200, 651, 1, 1280, 720); });
        addDrag(QStringLiteral("warning, top-left corner"), {302, 201}, 1,
                {{13, 7}, {-200, -180}, {40, 20}, {0, 0}});
        addDrag(QStringLiteral("warning, whole frame"), {500, 190}, 9,
                {{3, 1}, {90, -400}, {-80, 10}, {0, 0}});
        add(QStringLiteral("warning cut off at the top"),
            [this] { mF->report(300, 1100, 8, 600, 1, 1280, 720); });
        add(QStringLiteral("warning past the right edge"),
            [this] { mF->report(1700, 1910, 500, 700, 1, 1920, 1200); });
        add(QStringLiteral("warning off"), [this] { mF->report(300, 1100, 200, 650, 1); });

        add(QStringLiteral("colour change"),
            [this] { mF->app->ReceiveSettingsFrame(QColor(0xFF, 0x20, 0x20), 0); });
        // The opacity alone, as "Ignore Clicks" sets it.
        add(QStringLiteral("opacity 0.3"), [this] { frame().setAlpha(0.3); });
        add(QStringLiteral("opacity back"), [this] { frame().setAlpha(0.85); });
        add(QStringLiteral("hidden"), [this] { frame().Hide(); });
        add(QStringLiteral("shown"), [this] { frame().UpdateShow(); });

        add(QStringLiteral("turned inside out"), [this] { mF->report(500, 100, 400, 100, 1); });
        add(QStringLiteral("mostly above and left of the screen"),
            [this] { mF->report(-5000, 30, -900, 20, 1); });
        add(QStringLiteral("whole screen"), [this] { mF->report(0, 1920, 0, 1080, 1); });
        add(QStringLiteral("edges adding up to 0: nothing drawn"),
            [this] { mF->report(-300, 300, -50, 50, 1); });
        add(QStringLiteral("back on the screen"), [this] { mF->report(300, 1100, 200, 650, 1); });
        add(QStringLiteral("wholly right of the screen"), [this] { mF->report(2000, 2600, 300, 800, 1); });
        add(QStringLiteral("opacity while off the screen"), [this] { frame().setAlpha(0.3); });
        add(QStringLiteral("hidden off the screen"), [this] { frame().Hide(); });
        add(QStringLiteral("shown off the screen"), [this] { frame().UpdateShow(); });
        add(QStringLiteral("back from the right"), [this] { mF->report(300, 1100, 200, 650, 1); });
        add(QStringLiteral("opacity back on the screen"), [this] { frame().setAlpha(0.85); });
        add(QStringLiteral("wholly above and left of the screen"),
            [this] { mF->report(-900, -300, -700, -200, 1); });
        // The right half of a 4K source on this HD screen: only the left edge's ring is left.
        add(QStringLiteral("4K source, its right half"),
            [this] { mF->report(1920, 3840, 0, 2160, 2, 3840, 2160); });
        add(QStringLiteral("back from the 4K right half"), [this] { mF->report(300, 1100, 200, 650, 1); });

        // The heartbeat finds a new screen size and lays the overlay out anew.
        add(QStringLiteral("new screen size"), [this] {
            mF->screens = {screen(0, 0, 1280, 720)};
            tick(0, 0);
            mF->report(100, 700, 100, 500, 1, 1280, 720);
        });
        addDrag(QStringLiteral("new screen size, bottom-right corner"), {698, 498}, 8,
                {{100, 50}, {-30, -20}, {0, 0}});
        playMoves();
    }

    void dragTickRepaintsOnlyAroundTheFrame()
    {
        mF->report(400, 1400, 300, 800, 1);
        QVERIFY(QTest::qWaitFor([this] { return frame().onScreen(); }));
        QCoreApplication::processEvents();
        PaintRecorder recorder;
        qApp->installEventFilter(&recorder);
        press(1398, 798);
        tick(1420, 830);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&recorder);
        QVERIFY(!recorder.painted.isEmpty());
        // The inside of both the old and the new selection, and the screen far from the frame,
        // keep their pixels.
        QVERIFY(!recorder.painted.intersects(QRect(430, 330, 940, 440)));
        QVERIFY(!recorder.painted.intersects(QRect(1500, 900, 420, 180)));
        // The new corner handle and the right band.
        QVERIFY(recorder.painted.contains(QPoint(1431, 841)));
        QVERIFY(recorder.painted.contains(QPoint(1430, 550)));
    }
};

QTEST_MAIN(TestFramewickRedraw)
#include "tst_framewick_redraw.moc"
