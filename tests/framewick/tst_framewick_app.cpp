// Framewick's application object and overlay: the state after start-up, the frame made by the
// first settings frame or report, the ways the heartbeat ends the program (and the settings frame
// alone, which must not), re-initialisation on another or resized screen, activation replacing a
// visible frame, the Ignore Clicks preference, the report rules, and what the overlay composes.

#include "GlintarVersion.h"
#include "core/VorloCore.h"
#include "framewick/FramewickMain.h"
#include "framewick/OutputControlWindow.h"
#include "ipc/ControlBlock.h"
#include "support/CannotRun.h"
#include "support/ProcStatus.h"
#include "support/framewick/ChangeSelection.h"
#include "support/framewick/FramewickFixture.h"
#include "support/framewick/OverlayMouse.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace fw;
using namespace FramewickTest;

class TestFramewickApp : public QObject {
    Q_OBJECT

    std::unique_ptr<FramewickFixture> mF;

private slots:
    // The platform: xcb under X, also when another one is configured, but a screenless one asked
    // for (the test suite's) keeps the program off every display.
    void platformChoice_data()
    {
        QTest::addColumn<QByteArray>("configured");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("X desktop") << QByteArray() << QByteArray(":0") << QByteArray("xcb");
        QTest::newRow("Wayland session with X")
            << QByteArray("wayland") << QByteArray(":0") << QByteArray("xcb");
        QTest::newRow("offscreen on a desktop")
            << QByteArray("offscreen") << QByteArray(":0") << QByteArray("offscreen");
        QTest::newRow("minimal with options")
            << QByteArray("Minimal:enable_fonts") << QByteArray(":0") << QByteArray("Minimal:enable_fonts");
        QTest::newRow("no X display") << QByteArray("wayland") << QByteArray() << QByteArray("wayland");
    }
    void platformChoice()
    {
        QFETCH(QByteArray, configured);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platform);
        QCOMPARE(framewickPlatform(configured, display), platform);
    }

    void init() { mF = std::make_unique<FramewickFixture>(); }
    void cleanup() { mF.reset(); }

    void startUp()
    {
        mF->open();
        App &app = *mF->app;
        QCOMPARE(VorloCore::programName, QStringLiteral("Framewick"));
        QCOMPARE(VorloCore::logLevel, GlintarVersion::kIsRelease ? 3 : 1);
        QCOMPARE(app.selection().aspect, -1);
        QCOMPARE(app.selection().cropLeft + app.selection().cropRight + app.selection().cropTop +
                     app.selection().cropBottom,
                 0);
        QCOMPARE(app.selection().screenWidth, 0);
        QCOMPARE(app.selection().screenHeight, 0);
        QVERIFY(!app.activeRegister);
        QVERIFY(!app.myFramewick);
        QVERIFY(!app.outputControlWin); // built when it is first shown
        QVERIFY(app.myHeartbeat.isActive());
        QCOMPARE(app.myHeartbeat.interval(), 25);
        QVERIFY(!app.myHeartbeat.isSingleShot());
        QCOMPARE(mF->ipc.initCalls, 1);
        QCOMPARE(mF->ipc.httpPort, 5201);
        app.HeartBeatTimer_Action(); // no frame: nothing
        QCOMPARE(mF->quits, 0);
    }

    void settingsFrameFirstKeepsRunningUntilAReportSaysTheVideoIsGone()
    {
        mF->open();
        App &app = *mF->app;
        app.ReceiveSettingsFrame(QColor(0x12, 0x34, 0x56), 0);
        QVERIFY(app.myFramewick);
        QVERIFY(!mF->frame().Visible());
        QCOMPARE(app.frameColor, QColor(0x12, 0x34, 0x56));
        for (int i = 0; i < 3; ++i)
            app.HeartBeatTimer_Action();
        QVERIFY(app.outputControlWin && app.outputControlWin->isVisible()); // a hidden frame holds nothing
        QCOMPARE(mF->quits, 0);

        mF->report(100, 500, 100, 400, 0);
        QVERIFY(mF->frame().Visible());
        app.HeartBeatTimer_Action();
        QCOMPARE(mF->quits, 0);

        mF->report(100, 500, 100, 400, 0, 0, 1080); // the unit lost its video
        app.HeartBeatTimer_Action();
        QCOMPARE(mF->quits, 1);
        QCOMPARE(mF->quitCode, 0);
        QVERIFY(!mF->frame().Visible());
    }

    void outputScreenGoneEndsTheProgram()
    {
        mF->screens << screen(1920, 0, 1280, 1024);
        mF->open();
        mF->app->ReceiveSettingsFrame(Qt::red, 1);
        mF->report(10, 500, 10, 400, 1);
        QCOMPARE(mF->frame().Left(), 1920);
        mF->screens.removeLast();
        mF->app->HeartBeatTimer_Action();
        QCOMPARE(mF->quits, 1);
        QVERIFY(!mF->frame().Visible());
    }

    void resizedScreenReLaysTheFrame()
    {
        mF->open();
        mF->report(100, 500, 100, 400, 1);
        mF->screens[0] = screen(0, 0, 1280, 1024);
        mF->app->HeartBeatTimer_Action();
        QCOMPARE(mF->quits, 0);
        QCOMPARE(mF->frame().Width(), 1280);
        QCOMPARE(mF->frame().Height(), 1024);
        QCOMPARE(mF->frame().overlayMask().size(), QSize(1280, 1024));
        QVERIFY(!mF->frame().Visible()); // hidden until the next report shows it
        // The size the overlay was given is what counts, whatever the window system made of its
        // windows.
        for (QWidget *window : mF->frame().windows())
            window->resize(10, 10);
        mF->app->HeartBeatTimer_Action();
        QCOMPARE(mF->frame().Width(), 1280);
    }

    void missingOutputScreenFallsBackToTheMainScreen()
    {
        mF->screens << screen(-1280, 0, 1280, 1024);
        mF->open();
        mF->app->ReceiveSettingsFrame(Qt::red, 3);
        QCOMPARE(mF->app->outputScreen, 0);
        QCOMPARE(mF->frame().Left(), 0);
        QCOMPARE(mF->frame().Width(), 1920);
        QCOMPARE(mF->frame().overlayContent().size(), QSize(1920, 1080));
    }

    void ignoreClicksPreference_data()
    {
        QTest::addColumn<QString>("pref");
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked") << QStringLiteral("locked") << true;
        QTest::newRow("capitals") << QStringLiteral("LOCKED") << true;
        QTest::newRow("mixed") << QStringLiteral("LoCkEd") << true;
        QTest::newRow("unlocked") << QStringLiteral("unlocked") << false;
        QTest::newRow("other") << QStringLiteral("locked!") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("absent") << QString() << false;
    }
    void ignoreClicksPreference()
    {
        QFETCH(QString, pref);
        QFETCH(bool, locked);
        mF->open(pref);
        mF->report(100, 500, 100, 400, 0);
        QCOMPARE(mF->frame().IgnoreMouseClicks(), locked);
        QCOMPARE(mF->frame().Alpha(), locked ? 0.3 : 0.85);
        const std::vector<QWidget *> windows = mF->frame().windows();
        QVERIFY(!windows.empty());
        for (QWidget *window : windows)
            QCOMPARE(window->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                         window->windowFlags().testFlag(Qt::WindowTransparentForInput),
                     locked);
    }

    // A replacement starts from the old frame's pictures and composition and keeps the old window
    // on the screen until the new one is there.
    void activationReplacesOnlyAVisibleFrame()
    {
        mF->open();
        App &app = *mF->app;
        app.Event_Activate(); // no frame
        QVERIFY(!app.myFramewick);
        app.ReceiveSettingsFrame(Qt::blue, 0);
        Framewick *hidden = app.myFramewick.get();
        app.Event_Deactivate();
        QCOMPARE(app.myFramewick.get(), hidden);
        app.InitMyFramewick(); // an existing frame is initialised again, not replaced
        QCOMPARE(app.myFramewick.get(), hidden);

        mF->report(100, 500, 100, 400, 1);
        // Showing the control window may make the program the active one: the frame on the
        // screen once that has settled.
        QVERIFY(QTest::qWaitFor([&] { return app.myFramewick->onScreen(); }));
        QPointer<Framewick> visible = app.myFramewick.get();
        const qint64 composedKey = visible->composeImage().cacheKey();
        const qint64 maskKey = visible->overlayMask().cacheKey();
        app.Event_Activate();
        Framewick *replacement = app.myFramewick.get();
        QVERIFY(replacement != visible.data());
        QVERIFY(replacement->Visible());
        QCOMPARE(replacement->Width(), 1920);
        QCOMPARE(replacement->status, 0);
        // Nothing built or composed again: the same pictures and the same composition, shared.
        QCOMPARE(replacement->overlayMask().cacheKey(), maskKey);
        QCOMPARE(replacement->composeImage().cacheKey(), composedKey);
        // The old window stays on the screen until the new one is there too, then goes.
        QVERIFY(visible && visible->Mapped());
        QVERIFY(QTest::qWaitFor([&] { return !visible; }));
        QVERIFY(replacement->onScreen());
        QCOMPARE(app.myFramewick.get(), replacement);

        // Dropped with nothing shown in its place, a frame goes once the event is done.
        QPointer<Framewick> dropped = app.myFramewick.get();
        app.DropMyFramewick();
        QVERIFY(!app.myFramewick);
        QVERIFY(QTest::qWaitFor([&] { return !dropped; }));
    }

    // An activation that comes before the shown frame's first paint waits for that paint, so the
    // first band reaches the screen as soon as it can; the replacement follows.
    void activationBeforeTheFirstPaintWaitsForIt()
    {
        mF->open();
        App &app = *mF->app;
        app.ReceiveSettingsFrame(Qt::blue, 0);
        QVERIFY(
            QTest::qWaitFor([&] { return app.outputControlWin && app.outputControlWin->isActiveWindow(); }));
        mF->report(100, 500, 100, 400, 1);
        QPointer<Framewick> first = app.myFramewick.get();
        QVERIFY(first->Mapped() && !first->onScreen());
        app.Event_Activate();
        QCOMPARE(app.myFramewick.get(), first.data());
        QVERIFY(QTest::qWaitFor([&] { return !first; }));
        QVERIFY(app.myFramewick && app.myFramewick->Visible());
        QVERIFY(QTest::qWaitFor([&] { return app.myFramewick->onScreen(); }));
    }

    // The band goes to the screen first: the control window, built and painted before it, would
    // hold it back.
    void theControlWindowComesAfterTheFramesFirstPaint()
    {
        mF->open();
        App &app = *mF->app;
        mF->report(100, 500, 100, 400, 1);
        QVERIFY(mF->frame().firstPaintPending());
        QVERIFY(!app.outputControlWin); // not even built: building it would hold the band back too
        QVERIFY(QTest::qWaitFor([&] { return app.outputControlWin && app.outputControlWin->isVisible(); }));
        QVERIFY(mF->frame().onScreen());
    }

    // Nothing goes to the disk before the first band is on the screen (a first start's
    // preferences file and its sync took a good part of the band's time); the file follows once
    // it is there.
    void noPreferencesWriteBeforeTheFirstBand()
    {
        const QString prefs = mF->home.filePath(QStringLiteral("com.vorlo.framewick"));
        mF->open();
        mF->report(100, 500, 100, 400, 1); // the first frame reads the preferences: a first start
        QVERIFY(mF->frame().firstPaintPending());
        std::optional<bool> writtenBeforeTheBand;
        connect(&mF->frame(), &OverlayWindow::shownOnScreen, this, [&] {
            if (!writtenBeforeTheBand)
                writtenBeforeTheBand = QFile::exists(prefs);
        });
        QVERIFY(QTest::qWaitFor([&] { return writtenBeforeTheBand.has_value(); }));
        QVERIFY(!*writtenBeforeTheBand);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(prefs); }));
    }

    // A dropped frame can stay on the screen until its replacement has painted: a press on it then
    // would begin a hold whose release never comes, and Glintar Control would stay busy.
    void aDroppedFrameTakesNoPress()
    {
        mF->open();
        App &app = *mF->app;
        mF->report(100, 500, 100, 400, 1);
        QVERIFY(QTest::qWaitFor([&] { return app.myFramewick->onScreen(); }));
        QPointer<Framewick> dropped = app.myFramewick.get();
        app.Event_Activate();
        QVERIFY(app.myFramewick.get() != dropped.data());
        QVERIFY(dropped && dropped->Mapped());
        const qsizetype sent = mF->ipc.frames.size();
        QWidget *pressed = OverlayMouse::press(*dropped, QPoint(90, 250)); // on the band
        QVERIFY(pressed);
        QCOMPARE(dropped->status, 0);
        QCOMPARE(mF->ipc.frames.size(), sent);
        OverlayMouse::release(*dropped, pressed, QPoint(90, 250));
        QCOMPARE(mF->ipc.frames.size(), sent);
        QVERIFY(QTest::qWaitFor([&] { return !dropped; }));
    }

    // A hold begun just before an activation ends with its release on the frame that took the
    // press; the replacement follows the release.
    void aHeldFrameIsReplacedAfterItsRelease()
    {
        mF->open();
        App &app = *mF->app;
        mF->report(100, 500, 100, 400, 1);
        QVERIFY(QTest::qWaitFor([&] { return app.myFramewick->onScreen(); }));
        QPointer<Framewick> held = app.myFramewick.get();
        mF->input.buttonDown = true;
        QWidget *pressed = OverlayMouse::press(*held, QPoint(90, 250));
        QCOMPARE(held->status, 1);
        app.Event_Activate();
        app.HeartBeatTimer_Action();
        QCOMPARE(app.myFramewick.get(), held.data());
        mF->input.buttonDown = false;
        const qsizetype sent = mF->ipc.frames.size();
        OverlayMouse::release(*held, pressed, QPoint(90, 250));
        QCOMPARE(held->status, 0);
        QCOMPARE(mF->ipc.frames.size(), sent + 1); // the selection
        app.HeartBeatTimer_Action();
        QVERIFY(app.myFramewick.get() != held.data());
        QVERIFY(app.myFramewick->Visible());
        QVERIFY(QTest::qWaitFor([&] { return !held; }));
    }

    // A frame the window system maps but never paints holds nothing for good: after a second of
    // heartbeat ticks the replacement it held back runs, and the frame it replaced goes.
    void aFirstPaintThatNeverComesIsWaitedForASecond()
    {
        mF->open();
        App &app = *mF->app;
        // No event is handled from here on: the frame is mapped and its paint never comes.
        mF->report(100, 500, 100, 400, 1);
        Framewick *first = app.myFramewick.get();
        QVERIFY(first->firstPaintPending());
        app.Event_Activate();
        QCOMPARE(app.myFramewick.get(), first); // waits for the paint on its way
        int ticks = 0;
        while (app.myFramewick.get() == first && ticks < 100) {
            app.HeartBeatTimer_Action();
            ++ticks;
        }
        QVERIFY2(ticks == 40, qPrintable(QString::number(ticks)));
        Framewick *replacement = app.myFramewick.get();
        QVERIFY(replacement->firstPaintPending());
        QVERIFY(first->Mapped()); // kept on the screen while its replacement's paint may come
        for (ticks = 0; first->Mapped() && ticks < 100; ++ticks)
            app.HeartBeatTimer_Action();
        QCOMPARE(ticks, 40);
        QCOMPARE(app.myFramewick.get(), replacement);
    }

    // The first band touches every row of a frame's two screen-sized pictures: on 4 KB pages that
    // is thousands of page faults, most of the time the first frame takes on a busy machine.
    void theFramesPicturesLieOnHugePages()
    {
        QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (!setting.open(QIODevice::ReadOnly) || setting.readAll().contains("[never]"))
            GLINTAR_CANNOT_RUN("the kernel offers no transparent huge pages");
        mF->open();
        mF->report(100, 500, 100, 400, 1);
        const Framewick &frame = mF->frame();
        for (const QImage *picture : {&frame.overlayContent(), &frame.overlayMask()}) {
            QCOMPARE(picture->size(), QSize(1920, 1080));
            QVERIFY2(GlintarTest::hugePageBytesAt(picture->constBits()) > 0,
                     "the picture lies on 4 KB pages");
        }
        QCOMPARE(frame.maskAsDrawn().pixel(300, 250), QRgb(0xFFFFFFFF)); // white where nothing is drawn
        QCOMPARE(qBlue(frame.maskAsDrawn().pixel(90, 250)), 0);          // the band
    }

    // The first frame's white pictures are made in the idle time after start-up, before Glintar
    // Control's first frame comes, and the frame takes them; pictures of another size are not.
    void theFirstFramesPicturesAreMadeBeforeItComes_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("output screen") << QStringList() << 0 << true;
        QTest::newRow("another size") << QStringList() << 1 << false;
        // The output screen counts in name order, whatever order the platform lists them in.
        QTest::newRow("output screen listed second")
            << QStringList{QStringLiteral("DP-2"), QStringLiteral("DP-1")} << 0 << true;
    }
    void theFirstFramesPicturesAreMadeBeforeItComes()
    {
        QFETCH(QStringList, names);
        QFETCH(int, screen);
        QFETCH(bool, ahead);
        mF->screens << FramewickTest::screen(1920, 0, 1280, 1024);
        for (qsizetype i = 0; i < names.size(); ++i)
            mF->screens[i].name = names[i];
        mF->open();
        QCoreApplication::processEvents(); // start-up's idle time
        // A picture's cache key grows with every new picture: this one tells made before or after.
        const QImage marker(1, 1, QImage::Format_RGB32);
        mF->app->ReceiveSettingsFrame(Qt::red, screen);
        const QRect output = mF->app->OutputScreens().at(screen).bounds;
        mF->report(100, 500, 100, 400, 1, output.width(), output.height());
        const Framewick &frame = mF->frame();
        QCOMPARE(frame.overlayMask().size(), output.size());
        QCOMPARE(frame.overlayContent().cacheKey() < marker.cacheKey(), ahead);
        QCOMPARE(frame.overlayMask().cacheKey() < marker.cacheKey(), ahead);
        QCOMPARE(frame.maskAsDrawn().pixel(300, 250), QRgb(0xFFFFFFFF));
        QCOMPARE(qBlue(frame.maskAsDrawn().pixel(90, 250)), 0);
    }

    // The first band writes only what it shows: the new pictures are not filled white first, and
    // what the band leaves alone still holds the fresh memory's zeros, white as the drawing counts
    // it and see-through on the screen.
    void theFirstBandTouchesOnlyWhatItShows()
    {
        mF->open();
        mF->report(100, 500, 100, 400, 1);
        Framewick &frame = mF->frame();
        const QImage &composed = frame.composeImage();
        for (const QPoint p : {QPoint(300, 250), QPoint(1800, 1000)}) {
            QCOMPARE(frame.overlayMask().pixel(p) & 0xFFFFFF, QRgb(0));
            QCOMPARE(frame.overlayContent().pixel(p) & 0xFFFFFF, QRgb(0));
            QCOMPARE(frame.maskAsDrawn().pixel(p), QRgb(0xFFFFFFFF));
            QCOMPARE(composed.pixel(p), QRgb(0));
        }
        QCOMPARE(qBlue(frame.overlayMask().pixel(90, 250)), 0); // the band
        QVERIFY(qAlpha(composed.pixel(90, 250)) > 0);
    }

    // Init again on a screen of the same size refills the pictures it has instead of building new
    // ones: the drawing is redrawn only where it differs, and with nothing selected it is cleared.
    void initAgainKeepsAndRefillsThePictures()
    {
        mF->screens << screen(1920, 0, 1920, 1080);
        mF->open();
        App &app = *mF->app;
        mF->report(100, 500, 100, 400, 1);
        Framewick &frame = mF->frame();
        const qint64 content = frame.overlayContent().cacheKey(), mask = frame.overlayMask().cacheKey();
        app.ReceiveSettingsFrame(Qt::black, 1); // another screen of the same size
        QCOMPARE(frame.Left(), 1920);
        QCOMPARE(frame.overlayContent().cacheKey(), content);
        QCOMPARE(frame.overlayMask().cacheKey(), mask);
        QCOMPARE(qBlue(frame.maskAsDrawn().pixel(90, 250)), 0); // the band, still drawn

        app.setSelection(SelectionReport{});
        app.InitMyFramewick();
        QCOMPARE(frame.overlayMask().size(), QSize(1920, 1080));
        for (const QPoint p : {QPoint(90, 250), QPoint(86, 86), QPoint(300, 250)}) {
            QCOMPARE(frame.maskAsDrawn().pixel(p), QRgb(0xFFFFFFFF));
            QCOMPARE(frame.contentAsDrawn().pixel(p), QRgb(0xFFFFFFFF));
        }
    }

    void reportRules()
    {
        mF->open();
        App &app = *mF->app;
        mF->report(100, 500, 100, 400, 2, 1920, 1080, 0x05);
        QCOMPARE(app.selection().aspect, 2);
        QCOMPARE(*app.activeRegister, QByteArray::fromHex("0005"));

        // Held back while the user holds the frame.
        mF->frame().SelectionOpen(150, 150);
        mF->report(200, 600, 100, 400, 2);
        QCOMPARE(app.selection().cropLeft, 100);
        mF->frame().SelectionClose();

        // After a recall: nothing until the same report has come more than five times running.
        mF->ipc.listenStatus = 1;
        mF->ipc.msgRepeatCount = 0;
        mF->report(300, 700, 100, 400, 2);
        for (int i = 0; i < 4; ++i)
            mF->report(300, 700, 100, 400, 2);
        mF->report(301, 700, 100, 400, 2); // a different one starts the count again
        for (int i = 0; i < 5; ++i)
            mF->report(301, 700, 100, 400, 2);
        QCOMPARE(app.selection().cropLeft, 100);
        QCOMPARE(mF->ipc.listenStatus, 1);
        mF->report(301, 700, 100, 400, 2);
        QCOMPARE(app.selection().cropLeft, 301);
        QCOMPARE(mF->ipc.listenStatus, 0);
    }

    void quitFrameAndLostConnectionEndTheProgram()
    {
        mF->open();
        mF->app->ReceiveQuit();
        mF->app->ReceiveConnectionLost();
        QCOMPARE(mF->quits, 2);
        QCOMPARE(mF->quitCode, 0);
    }

    // Where the pointer is let go counts: a move after the last heartbeat (a busy machine runs them
    // late) still reaches the selection the release sends; a release off the screen keeps what
    // the last beat took, as a beat with the pointer off the screen does.
    void theReleaseTakesWhereThePointerWasLetGo_data()
    {
        QTest::addColumn<QPoint>("letGo");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("moved on after the last beat") << QPoint(490, 227) << 340 << 230;
        QTest::newRow("where the last beat was") << QPoint(470, 207) << 320 << 210;
        QTest::newRow("off the screen") << QPoint(-40, 207) << 320 << 210;
    }
    void theReleaseTakesWhereThePointerWasLetGo()
    {
        QFETCH(QPoint, letGo);
        QFETCH(int, left);
        QFETCH(int, top);
        mF->open();
        App &app = *mF->app;
        mF->report(300, 1100, 200, 700, 1);
        Framewick &frame = mF->frame();
        const QPoint grip(450, 197); // on the band's top line, off its handle: the whole frame moves
        mF->input.mouse = grip;
        QWidget *pressed = OverlayMouse::press(frame, grip);
        QCOMPARE(frame.activeHandle, 9);
        mF->input.buttonDown = true;
        mF->input.mouse = grip + QPoint(20, 10);
        app.HeartBeatTimer_Action();
        QCOMPARE(app.selection().cropLeft, 320);
        OverlayMouse::release(frame, pressed, letGo);
        QCOMPARE(app.selection().cropLeft, left);
        QCOMPARE(app.selection().cropTop, top);
        QCOMPARE(mF->ipc.frames.last(), ControlBlock::selection(left, left + 800, top, top + 500, 1));
    }

    // A hold whose drag takes the frame wholly off the screen keeps the overlay mapped until the
    // release (its window holds the pointer until then); after the release an overlay with nothing
    // to show goes off the screen, and the next report brings it back.
    void aHoldOffTheScreenKeepsTheOverlayMappedUntilTheRelease()
    {
        mF->open();
        App &app = *mF->app;
        mF->report(300, 1100, 200, 700, 1);
        Framewick &frame = mF->frame();
        QVERIFY(frame.Mapped());
        setEdges(app, 2400, 2800, 1300, 1600); // as the control page stores them: nothing redrawn
        QWidget *pressed = OverlayMouse::press(frame, QPoint(292, 300));
        QCOMPARE(frame.status, 1);
        mF->input.mouse = QPoint(300, 310);
        app.HeartBeatTimer_Action();
        QCOMPARE(app.selection().cropLeft, 2408);
        QVERIFY(frame.composeInputShape().intersected(QRect(0, 0, 1920, 1080)).isEmpty());
        QVERIFY2(pressed->isVisible(), "unmapped while held: the release would never arrive");
        QCOMPARE(frame.windows(), std::vector<QWidget *>{pressed}); // nothing else is mapped
        OverlayMouse::release(frame, pressed, QPoint(300, 310));
        QCOMPARE(frame.status, 0);
        QVERIFY(!frame.Mapped());
        QVERIFY(frame.Visible());
        mF->report(310, 1100, 200, 700, 1);
        QVERIFY(frame.Mapped());
    }

    void overlayComposesMaskTimesAlphaAndShapesItsInput()
    {
        mF->open();
        mF->app->ReceiveSettingsFrame(QColor(0, 0xFF, 0), 0);
        Framewick &frame = mF->frame();
        QVERIFY(!frame.Visible());
        mF->report(100, 500, 100, 400, 0);
        frame.Hide();
        frame.Update(); // never shows a hidden overlay
        QVERIFY(!frame.Visible());
        const QImage &out = frame.composeImage();
        QCOMPARE(out.size(), QSize(1920, 1080));
        QCOMPARE(qAlpha(out.pixel(90, 250)), 217); // band: 255 x 0.85
        QCOMPARE(qAlpha(out.pixel(84, 250)), 108); // ring: (255 - 128) x 0.85
        QCOMPARE(qAlpha(out.pixel(300, 250)), 0);  // the selection
        QCOMPARE(qGreen(out.pixel(90, 250)), 217); // premultiplied green
        QVERIFY(frame.composeInputShape().contains(QPoint(90, 250)));
        QVERIFY(frame.composeInputShape().contains(QPoint(84, 250)));
        QVERIFY(!frame.composeInputShape().contains(QPoint(300, 250))); // clicks go to the window beneath
        QVERIFY(!frame.composeInputShape().contains(QPoint(1000, 800)));
        frame.setAlpha(0.3);
        frame.Update();
        QCOMPARE(qAlpha(frame.composeImage().pixel(90, 250)), 77);
    }
};

GLINTAR_TEST_MAIN(TestFramewickApp)
#include "tst_framewick_app.moc"
