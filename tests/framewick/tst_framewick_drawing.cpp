// The frame's pictures, probed pixel by pixel: the see-through selection, the two half-clear
// rings, the band, the zone marks and middle handles of "Manual" only, the darker grabbed handle,
// the resolution warning, frames at the screen's edge, turned inside out or far outside it; and
// the primitives' pixel rules underneath.

#include "framewick/DarkenColor.h"
#include "framewick/FramePainter.h"
#include "support/framewick/ChangeSelection.h"
#include "support/framewick/FramewickFixture.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace fw;
using namespace FramewickTest;

namespace {
constexpr QRgb kWhite = 0xFFFFFF, kBlack = 0x000000, kRing = 0x808080, kMark = 0x606060;
constexpr QRgb kGreen = 0x00FF00, kDarkGreen = 0x005500, kRed = 0xFF3333;

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

bool allWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != kWhite)
                return false;
    return true;
}
} // namespace

class TestFramewickDrawing : public QObject {
    Q_OBJECT

    std::unique_ptr<FramewickFixture> mF;

    // A green frame (100, 500, 100, 400) on a 1920 x 1080 screen: L 99, T 99, W 402, H 302.
    void frameWith(qint64 aspect, qint64 videoWidth = 1920, qint64 videoHeight = 1080)
    {
        mF->app->ReceiveSettingsFrame(QColor(0x00, 0xFF, 0x00), 0);
        mF->report(100, 500, 100, 400, aspect, videoWidth, videoHeight);
        QVERIFY(mF->app->myFramewick);
    }

private slots:
    void init()
    {
        mF = std::make_unique<FramewickFixture>();
        mF->open();
    }
    void cleanup() { mF.reset(); }

    void darkenColor_data()
    {
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QRgb>("darker");
        QTest::newRow("green") << QRgb(0x00FF00) << QRgb(0x005500);
        QTest::newRow("dark grey") << QRgb(0x3F3F3F) << QRgb(0x151515);
        QTest::newRow("white") << QRgb(0xFFFFFF) << QRgb(0x555555);
        QTest::newRow("mid grey") << QRgb(0x808080) << QRgb(0x2A2A2A);
        QTest::newRow("truncates") << QRgb(0x010203) << QRgb(0x000001);
    }
    void darkenColor()
    {
        QFETCH(QRgb, color);
        QFETCH(QRgb, darker);
        const QColor withAlpha = QColor::fromRgba((0x40u << 24) | color);
        const QColor result = VorloCore::DarkenColor(withAlpha, 3.0);
        QCOMPARE(result.rgb() & 0xFFFFFF, darker);
        QCOMPARE(result.alpha(), 255);
    }

    void primitivesKeepTheirPixelRules()
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(kWhite);
        FramePainter::fill(image, 2, 3, 4, 5, kBlack); // columns 2..5, rows 3..7
        QCOMPARE(at(image, 2, 3), kBlack);
        QCOMPARE(at(image, 5, 7), kBlack);
        QCOMPARE(at(image, 6, 7), kWhite);
        QCOMPARE(at(image, 5, 8), kWhite);

        image.fill(kWhite);
        FramePainter::outline(image, 2, 2, 5, 4, kRing); // border inside columns 2..6, rows 2..5
        QCOMPARE(at(image, 2, 2), kRing);
        QCOMPARE(at(image, 6, 5), kRing);
        QCOMPARE(at(image, 3, 3), kWhite);
        QCOMPARE(at(image, 7, 5), kWhite);

        image.fill(kWhite);
        FramePainter::line(image, 3, 4, 9, 4, kMark); // both end points
        QCOMPARE(at(image, 3, 4), kMark);
        QCOMPARE(at(image, 9, 4), kMark);
        QCOMPARE(at(image, 10, 4), kWhite);

        image.fill(kWhite);
        FramePainter::oval(image, 0, 0, 10, 10, kBlack); // a disc: centre in, corners out
        QCOMPARE(at(image, 5, 5), kBlack);
        QCOMPARE(at(image, 0, 5), kBlack);
        QCOMPARE(at(image, 0, 0), kWhite);
        QCOMPARE(at(image, 10, 5), kWhite);

        // Nothing for a non-positive size, nothing and no fault for outside numbers.
        image.fill(kWhite);
        const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
        FramePainter::fill(image, 2, 2, 0, 5, kBlack);
        FramePainter::fill(image, 2, 2, 5, -3, kBlack);
        FramePainter::oval(image, 2, 2, -4, 4, kBlack);
        FramePainter::outline(image, 2, 2, 4, 0, kBlack);
        FramePainter::fill(image, nan, 2, 5, 5, kBlack); // x counts as 0: paints columns 0..4
        FramePainter::fill(image, 1e300, -1e300, inf, inf, kBlack);
        FramePainter::line(image, -1e18, 3, 1e18, 3, kRing);
        FramePainter::line(image, -1e18, -1e18, 1e18, 1e18, kRing);
        QCOMPARE(at(image, 0, 2), kBlack);
        QCOMPARE(at(image, 5, 2), kWhite);
        QCOMPARE(at(image, 19, 3), kRing);
        QCOMPARE(at(image, 10, 10), kWhite);
    }

    void nothingSelectedPaintsNothing()
    {
        mF->app->ReceiveSettingsFrame(QColor(0x00, 0xFF, 0x00), 0);
        Framewick &frame = mF->frame();
        frame.DrawFrame();
        QVERIFY(allWhite(frame.maskAsDrawn()));
        QVERIFY(allWhite(frame.contentAsDrawn()));
        QCOMPARE(frame.colorInactive, QColor(0, 0, 0)); // colours kept as they were
        // Edges that merely add up to 0 count as nothing selected too.
        mF->report(-300, 300, -50, 50, 1);
        QVERIFY(allWhite(frame.maskAsDrawn()));
    }

    void bandRingsAndSeeThroughSelection()
    {
        frameWith(0);
        const Framewick &frame = mF->frame();
        const QImage mask = frame.maskAsDrawn();
        const QImage content = frame.contentAsDrawn();
        QCOMPARE(at(mask, 300, 250), kWhite);   // inside the selection
        QCOMPARE(at(mask, 500, 250), kWhite);   // the right edge's own column is still selection
        QCOMPARE(at(mask, 99, 250), kWhite);    // the inner rectangle starts at cropLeft - 1
        QCOMPARE(at(mask, 98, 250), kRing);     // the band's innermost ring
        QCOMPARE(at(content, 98, 250), kWhite); // ... in white
        QCOMPARE(at(mask, 90, 250), kBlack);    // the band
        QCOMPARE(at(content, 90, 250), kGreen);
        QCOMPARE(at(content, 97, 250), kGreen);
        QCOMPARE(at(mask, 85, 250), kBlack);
        QCOMPARE(at(mask, 84, 250), kRing); // the ring just outside
        QCOMPARE(at(mask, 83, 250), kWhite);
        QCOMPARE(at(mask, 515, 250), kRing);
        QCOMPARE(at(mask, 250, 415), kRing);
        QCOMPARE(at(mask, 90, 103), kMark); // corner marks cross the band
        QCOMPARE(at(mask, 103, 90), kMark);
        QCOMPARE(at(mask, 510, 396), kMark);
        QCOMPARE(at(mask, 496, 410), kMark);
        QCOMPARE(at(mask, 103, 250), kWhite);  // ... and are cleared inside the selection
        QCOMPARE(at(content, 80, 91), kGreen); // corner disc sticks out of the band
        QCOMPARE(at(mask, 80, 91), kBlack);
        QCOMPARE(at(mask, 78, 91), kRing); // rim of the disc
        QCOMPARE(frame.warningWidth, 0);
    }

    void middleHandlesAndMarksOnlyInManual_data()
    {
        QTest::addColumn<qint64>("aspect");
        QTest::addColumn<bool>("manual");
        QTest::newRow("4:3") << qint64(0) << false;
        QTest::newRow("Manual") << qint64(1) << true;
        QTest::newRow("16:9") << qint64(2) << false;
        QTest::newRow("none yet") << qint64(-1) << false;
    }
    void middleHandlesAndMarksOnlyInManual()
    {
        QFETCH(qint64, aspect);
        QFETCH(bool, manual);
        frameWith(aspect);
        const QImage mask = mF->frame().maskAsDrawn();
        const QImage content = mF->frame().contentAsDrawn();
        // My = 250, Mx = 300: the left-middle disc at (79, 238), the marks at y 237 and x 287.
        QCOMPARE(at(mask, 80, 250), manual ? kBlack : kWhite);
        QCOMPARE(at(content, 80, 250), manual ? kGreen : kWhite);
        QCOMPARE(at(mask, 300, 80), manual ? kBlack : kWhite); // top-middle disc
        QCOMPARE(at(mask, 90, 237), manual ? kMark : kBlack);
        QCOMPARE(at(mask, 287, 90), manual ? kMark : kBlack);
        QCOMPARE(at(mask, 312, 410), manual ? kMark : kBlack);
    }

    void grabbedHandleIsDarker_data()
    {
        QTest::addColumn<qint64>("aspect");
        QTest::addColumn<int>("activeHandle");
        QTest::addColumn<QRgb>("topLeft");
        QTest::addColumn<QRgb>("leftMiddle");
        QTest::newRow("corner") << qint64(0) << 1 << kDarkGreen << kWhite;
        QTest::newRow("middle in Manual") << qint64(1) << 4 << kGreen << kDarkGreen;
        QTest::newRow("middle zone, fixed aspect") << qint64(0) << 4 << kGreen << kWhite;
        QTest::newRow("whole frame") << qint64(1) << 9 << kGreen << kGreen;
        QTest::newRow("none") << qint64(1) << 0 << kGreen << kGreen;
    }
    void grabbedHandleIsDarker()
    {
        QFETCH(qint64, aspect);
        QFETCH(int, activeHandle);
        QFETCH(QRgb, topLeft);
        QFETCH(QRgb, leftMiddle);
        frameWith(aspect);
        Framewick &frame = mF->frame();
        frame.activeHandle = activeHandle;
        frame.DrawFrame();
        QCOMPARE(at(frame.contentAsDrawn(), 80, 91), topLeft); // disc
        QCOMPARE(at(frame.contentAsDrawn(), 90, 90), topLeft); // its band piece
        QCOMPARE(at(frame.contentAsDrawn(), 80, 250), leftMiddle);
        QCOMPARE(at(frame.contentAsDrawn(), 90, 300), kGreen); // plain band
        QCOMPARE(frame.colorActive.rgb() & 0xFFFFFF, kDarkGreen);
    }

    void warningLabelWhenTheVideoSizeDiffers_data()
    {
        QTest::addColumn<qint64>("videoWidth");
        QTest::addColumn<qint64>("videoHeight");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same size") << qint64(1920) << qint64(1080) << false;
        QTest::newRow("720p") << qint64(1280) << qint64(720) << true;
        QTest::newRow("width alone") << qint64(1280) << qint64(1080) << true;
        QTest::newRow("height alone") << qint64(1920) << qint64(1200) << true;
    }
    void warningLabelWhenTheVideoSizeDiffers()
    {
        QFETCH(qint64, videoWidth);
        QFETCH(qint64, videoHeight);
        QFETCH(bool, shown);
        frameWith(0, videoWidth, videoHeight);
        const Framewick &frame = mF->frame();
        // The program's first band goes without the label, which follows once the band is on the
        // screen: the font database it needs is read after the band, not before.
        QCOMPARE(frame.warningWidth, 0);
        QCOMPARE(at(frame.maskAsDrawn(), 109, 80), kWhite);
        QVERIFY(QTest::qWaitFor([&] { return frame.onScreen(); }));
        QCOMPARE(frame.warningWidth > 0, shown);
        // Above the band, left of the text: the red box, opaque; nothing without a warning.
        QCOMPARE(at(frame.maskAsDrawn(), 109, 80), shown ? kBlack : kWhite);
        if (!shown)
            return;
        QVERIFY(frame.warningHeight > 0);
        QCOMPARE(at(frame.contentAsDrawn(), 109, 80), kRed);
        QCOMPARE(at(frame.contentAsDrawn(), 109, 93), kRed);                      // bottom row: cropTop - 7
        QCOMPARE(at(frame.maskAsDrawn(), 109, 89 - frame.warningHeight), kWhite); // the row above the box
        bool whiteText = false;
        const QImage content = frame.contentAsDrawn();
        for (int x = 114; x < 114 + frame.warningWidth && !whiteText; ++x)
            for (int y = 93 - frame.warningHeight; y < 93 && !whiteText; ++y)
                whiteText = at(content, x, y) == kWhite;
        QVERIFY(whiteText);
    }

    // The warning compares the raster with the screen's own pixels, whatever scale reaches the
    // screen; through XWayland, whose compositor may scale X programs, it says what X programs see.
    void warningComparesTheRasterWithTheScreensPixels_data()
    {
        QTest::addColumn<QSize>("screenSize");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("throughXWayland");
        QTest::addColumn<QSize>("raster");
        QTest::addColumn<QString>("text");
        const QSize hd(1920, 1080), uhd(3840, 2160);
        QTest::newRow("one to one, same") << hd << 1.0 << false << hd << QString();
        QTest::newRow("one to one, 4K raster")
            << hd << 1.0 << false << uhd
            << QStringLiteral("Warning: This display is 1920x1080. Oculet is receiving 3840x2160.");
        QTest::newRow("scaled 2: its pixels are the raster's")
            << QSize(960, 540) << 2.0 << false << hd << QString();
        QTest::newRow("scaled 1.5: named by its pixels")
            << QSize(1280, 720) << 1.5 << false << QSize(1280, 720)
            << QStringLiteral("Warning: This display is 1920x1080. Oculet is receiving 1280x720.");
        QTest::newRow("XWayland, same") << hd << 1.0 << true << hd << QString();
        QTest::newRow("XWayland: what X programs see")
            << hd << 1.0 << true << uhd
            << QStringLiteral(
                   "Warning: X programs see this display as 1920x1080. Oculet is receiving 3840x2160.");
    }
    void warningComparesTheRasterWithTheScreensPixels()
    {
        QFETCH(QSize, screenSize);
        QFETCH(qreal, scale);
        QFETCH(bool, throughXWayland);
        QFETCH(QSize, raster);
        QFETCH(QString, text);
        using Pixels = FramewickEnvironment::ScreenPixels;
        mF = std::make_unique<FramewickFixture>(false,
                                                throughXWayland ? Pixels::ThroughXWayland : Pixels::Own);
        mF->screens = {ScreenInfo{QRect(QPoint(0, 0), screenSize), QRect(QPoint(0, 0), screenSize), scale}};
        mF->open();
        frameWith(0, raster.width(), raster.height());
        const Framewick &frame = mF->frame();
        QVERIFY(QTest::qWaitFor([&] { return frame.onScreen(); }));
        QCOMPARE(frame.warningText, text);
        QCOMPARE(frame.warningWidth > 0, !text.isEmpty());
    }

    void framesAtTheEdgeInvertedOrHuge()
    {
        mF->app->ReceiveSettingsFrame(QColor(0x00, 0xFF, 0x00), 0);
        // The whole screen selected: everything lies outside the picture but the see-through area.
        mF->report(0, 1920, 0, 1080, 0);
        QVERIFY(allWhite(mF->frame().maskAsDrawn()));

        // Turned inside out: the band and rings (negative sizes) paint nothing, the discs do.
        mF->report(500, 100, 400, 100, 0);
        const QImage mask = mF->frame().maskAsDrawn();
        QCOMPARE(at(mask, 300, 250), kWhite);
        QCOMPARE(at(mask, 481, 391), kBlack); // top-left disc at (L - 20, T - 20) = (479, 379)

        // Far outside every int: drawn without a fault (the sanitizer build checks the arithmetic).
        const qint64 huge = std::numeric_limits<qint64>::max() / 2;
        setEdges(*mF->app, -huge, huge, huge, -huge + 7);
        mF->frame().DrawFrame();
        setEdges(*mF->app, -huge, huge, -huge, huge);
        mF->frame().DrawFrame();
        QVERIFY(allWhite(mF->frame().maskAsDrawn()));
    }
};

QTEST_MAIN(TestFramewickDrawing)
#include "tst_framewick_drawing.moc"
