// The assembled programs on a Wayland desktop, as its user meets them: a real compositor (mutter,
// kwin or weston, tests/app/NestedCompositor.h) nested in this test's own X server, the real
// glintar-control with Qt's choice of platform in that session (native Wayland), the real Framewick
// it starts (on XWayland), an emulated screen-selection unit at /dev/hidraw0 behind the real
// hidapi backend (umockdev), and another program's native window beneath everything (a plain
// window that prints each press it gets). Driven through the outer X server with xdotool, watched
// in its screen's pixels, in /proc and in the unit's own record. In order: Show Selection draws
// the band; the control page moves the frame onto the other program's window and the unit
// receives the block; while the frame is shown a click on the main window's panel reaches it; a
// drag of the band sends the unit the moved selection; clicks on the other program's window,
// outside the band and inside the selection, reach it, also with the pointer resting there while
// the frame is drawn anew; a drag that the screen's edge stops, the pointer going on off the
// band, ends at its release; under Ignore Clicks a press on the band sends nothing; Hide Selection
// on the toolbar ends Framewick, and no band is left where it was. The rows run in that order on
// one session: each starts from where the one before left the screen.
//
// SCREEN says what screen a registration runs on (kScreenCases): the plain one; both programs
// told by QT_SCALE_FACTOR to scale by 2 on a screen of twice the size; a unit whose raster is
// twice the screen's; the compositor itself scaling its output by 2. The band must lie on the very
// screen pixels the unit's selection names and a drag reach the unit as the pointer moved, and
// the warning over the band shows where the raster is not the screen's real pixels, only there.
// Those rows run the rows of the band's place and drags alone (the registrations name them); with
// a raster larger than the screen, a whole drag of a selection reaching past the screen also
// stays inside the raster at its size. The other program's window there is an X window sized to
// the screen, a background to see the band on. COMPOSITOR x11 is the desktop without one: the
// outer server under the test's window manager.
//
// Printed for the record: what the compositor did with a click on the band's own lines under
// Ignore Clicks (XWayland may give it to the band's window whatever its input shape says).
//
// Usage: tst_compositor_e2e PROGRAM CLICKER COMPOSITOR [SCREEN] [Qt Test arguments]; CLICKER is
// framewick_driven (its --clicker window), COMPOSITOR mutter, kwin, weston or x11, SCREEN one of
// kScreenCases' names (plain when left out).
#include "platform/UmockdevHidraw.h" // before Qt: gio's "signals" member

#include "app/NestedCompositor.h"
#include "ipc/ControlBlock.h"
#include "support/CannotRun.h"
#include "support/ControlPage.h"
#include "support/ProgramRuns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

using namespace GlintarTest;

namespace {

QString gProgram;
QString gClicker;
QString gCompositor;

// The screen a registration runs on.
struct ScreenCase {
    const char *name;
    int scale;             // the programs' pixels per point: QT_SCALE_FACTOR, or the compositor's
    bool compositorScales; // the compositor's output scale, not the programs' own variable
    int rasterPerScreen;   // the unit's raster, in screen sizes
};
constexpr ScreenCase kScreenCases[] = {
    {"plain", 1, false, 1},
    {"qt-scale-2", 2, false, 1},
    {"raster-2x", 1, false, 2},
    {"output-scale-2", 2, true, 1},
};
const ScreenCase *gCase = &kScreenCases[0];
QSize gScreen; // the outer screen's pixels

constexpr QRgb kClickerColour = 0xFF305070; // framewick_driven's --clicker window
constexpr QPoint kDrag(100, 50);            // a drag of the band, in screen pixels
constexpr int kMainWidth = 1000;            // the main window's content at its first start
constexpr int kMainHeight = 572;

struct Run {
    int exitCode = -1;
    QByteArray out;
};

// A tool on the outer X server (or, with display, on another), without the unit's preload.
Run run(const QString &program, const QStringList &arguments, const QString &display = {},
        const QString &authority = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
        if (!authority.isEmpty())
            env.insert(QStringLiteral("XAUTHORITY"), authority);
    }
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        return {-1, "did not finish: " + program.toUtf8()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput() + p.readAllStandardError()};
}

bool xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments).exitCode == 0;
}

// A click as the user makes it: the pointer moves there and rests a moment (a nested compositor
// takes the motion as it comes), then the button goes down and up.
bool clickAt(QPoint p)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                    QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("click"),
                    QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2")});
}

QImage screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a window came over the clicker's window: the pixels that showed the clicker before and
// show something else now (the clicker's own title bar may change as it loses the focus), but for
// the corner where the pointer rests (a compositor draws it into its output).
QRect cameOverTheClicker(const QImage &before, const QImage &after)
{
    const QRect pointer(after.width() - 80, after.height() - 80, 80, 80);
    QRect box;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) == kClickerColour && after.pixel(x, y) != kClickerColour &&
                !pointer.contains(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether a part of the screen holds more than one colour (a panel built, not an empty page).
bool drawnIn(const QImage &picture, const QRect &rect)
{
    const QRgb first = picture.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); y += 3)
        for (int x = rect.left(); x <= rect.right(); x += 3)
            if (picture.pixel(x, y) != first)
                return true;
    return false;
}

// The screen as it is now, for a person to look at, in the folder GLINTAR_E2E_SHOTS names.
void shot(const QString &name)
{
    const QString folder = qEnvironmentVariable("GLINTAR_E2E_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    (void)screen().save(QDir(folder).filePath(
        gCompositor + QLatin1Char('-') +
        (gCase == &kScreenCases[0] ? QString() : QString::fromLatin1(gCase->name) + QLatin1Char('-')) + name +
        QStringLiteral(".png")));
}

bool processGone(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    return !status.open(QIODevice::ReadOnly) || status.readAll().contains("\nState:\tZ");
}

qint64 childNamed(qint64 pid, const QByteArray &comm)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = status.readAll();
        if (text.startsWith("Name:\t" + comm + '\n') &&
            text.contains("\nPPid:\t" + QByteArray::number(pid) + '\n'))
            return entry.toLongLong();
    }
    return 0;
}

// The band's lines around a selection (edges as the unit holds them, screen pixels): one point on
// the middle of each side's line, away from the handles.
QList<QPoint> bandPoints(const QRect &selection)
{
    const int left = selection.left() - 8, right = selection.right() + 8;
    const int top = selection.top() - 8, bottom = selection.bottom() + 8;
    const int x = selection.left() + selection.width() / 4, y = selection.top() + selection.height() / 4;
    return {{left, y}, {right, y}, {x, top}, {x, bottom}};
}

} // namespace

class TestCompositorEndToEnd : public QObject {
    Q_OBJECT

    UmockdevHidraw mBed;
    QTemporaryDir mHome;
    QString mRuntime;
    std::unique_ptr<NestedCompositor> mCompositor;
    QProcess mClicker;
    QProcess mRunning;
    quint16 mPort = 0;
    QRect mMain; // the main window's content on the screen
    // A point of the main window's content, given in its points at its first start.
    [[nodiscard]] QPoint onMain(QPoint p) const { return mMain.topLeft() + p * gCase->scale; }
    qint64 mFramewick = 0;
    QRect mSelection; // as the unit holds it, once moved clear of the main window
    QByteArray mLog;
    bool mFailed = false; // a row failed: the logs are printed at the end

    [[nodiscard]] QString log()
    {
        mLog += mRunning.readAllStandardError();
        return QString::fromUtf8(mLog.right(4000));
    }
    [[nodiscard]] int clicksSoFar() { return static_cast<int>(clickerOutput().count("clicked ")); }
    QByteArray mClicks;
    [[nodiscard]] const QByteArray &clickerOutput()
    {
        mClicks += mClicker.readAllStandardOutput();
        return mClicks;
    }
    [[nodiscard]] QList<QByteArray> blocksReceived()
    {
        return mBed.withUnit([](UnitEmulator &unit) { return unit.controlBlocksReceived(); });
    }
    // What a press on the band makes Framewick send: the busy block and selections (the unit also
    // gets blocks of its own link's, unasked).
    [[nodiscard]] qsizetype pressBlocks()
    {
        const QList<QByteArray> all = blocksReceived();
        return std::count_if(all.begin(), all.end(), [](const QByteArray &block) {
            return block.startsWith('\x0E') || block == QByteArray::fromHex("050101F207");
        });
    }
    [[nodiscard]] EmulatedSelection unitSelection()
    {
        return mBed.withUnit([](UnitEmulator &unit) { return unit.description().selection; });
    }
    // Whether the band is drawn around the selection: each side's line on the screen shows
    // something other than the clicker's colour.
    [[nodiscard]] bool bandShown()
    {
        const QImage now = screen();
        for (const QPoint &p : bandPoints(mSelection))
            if (now.valid(p) && now.pixel(p) == kClickerColour)
                return false;
        return true;
    }
    // Whether the warning over the band's top left corner is shown: its red (through the frame's
    // opacity) in the strip where it begins.
    [[nodiscard]] bool warningShown() const
    {
        const QImage strip = screen().copy(QRect(mSelection.left() + 16, mSelection.top() - 24, 120, 20));
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (const QRgb p = strip.pixel(x, y);
                    qRed(p) > 150 && qRed(p) > 3 * qGreen(p) && qRed(p) > 3 * qBlue(p))
                    return true;
        return false;
    }
    // Framewick's control window on XWayland; empty while there is none.
    [[nodiscard]] QString controlWindow() const
    {
        const Run found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("^Framewick$")},
                              mCompositor->xDisplay(), mCompositor->xAuthority());
        return QString::fromLatin1(found.out).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    // The control page sets the selection; true once the unit holds it and the band is drawn there.
    [[nodiscard]] bool moveSelectionTo(const QRect &place)
    {
        const QByteArray query = QStringLiteral("/oculet?left=%1&right=%2&top=%3&bottom=%4")
                                     .arg(place.left())
                                     .arg(place.right())
                                     .arg(place.top())
                                     .arg(place.bottom())
                                     .toLatin1();
        (void)controlPage(mPort, query);
        const bool held = QTest::qWaitFor(
            [&] {
                const EmulatedSelection s = unitSelection();
                return s.left == place.left() && s.right == place.right() && s.top == place.top() &&
                       s.bottom == place.bottom();
            },
            10000);
        mSelection = place;
        return held && QTest::qWaitFor([&] { return bandShown(); }, 10000);
    }
    // The band pressed at from and dragged to to in steps, as a hand does; true once the unit
    // received the selection expected.
    [[nodiscard]] bool dragReaches(QPoint from, QPoint to, const QRect &expected)
    {
        const QStringList press{
            QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("sleep"),     QStringLiteral("0.3"),     QStringLiteral("mousedown"),
            QStringLiteral("1"),         QStringLiteral("sleep"),   QStringLiteral("0.3")};
        if (!xdotool(press))
            return false;
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            if (!xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                          QStringLiteral("sleep"), QStringLiteral("0.15")}))
                return false;
        }
        if (!xdotool({QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"),
                      QStringLiteral("1")}))
            return false;
        const QByteArray block = ControlBlock::selection(expected.left(), expected.right(), expected.top(),
                                                         expected.bottom(), unitSelection().aspect);
        if (QTest::qWaitFor([&] { return blocksReceived().contains(block); }, 10000))
            return true;
        const EmulatedSelection s = unitSelection();
        std::printf("expected %s, the unit holds %d..%d x %d..%d\n", block.toHex().constData(), s.left,
                    s.right, s.top, s.bottom);
        return false;
    }
    // A click at p reached the clicker.
    [[nodiscard]] bool clickReachesClicker(QPoint p)
    {
        const int before = clicksSoFar();
        if (!clickAt(p))
            return false;
        return QTest::qWaitFor([&] { return clicksSoFar() > before; }, 3000);
    }
    // A place for a selection of size on the clicker's window, clear of every other window by the
    // band's width and more, and on the right by room for a click 90 px clear of the band, also
    // after the drag below (kDrag).
    [[nodiscard]] QRect clearPlace(QSize size)
    {
        const QImage now = screen();
        const auto clear = [&](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); y += 10)
                for (int x = r.left(); x <= r.right(); x += 10)
                    if (now.pixel(x, y) != kClickerColour)
                        return false;
            return true;
        };
        for (int y = gScreen.height() - size.height() - 60; y >= 30; y -= 10)
            for (int x = gScreen.width() - size.width() - 60; x >= 30; x -= 10) {
                const QRect place(QPoint(x, y), size);
                if (clear(place.adjusted(-30, -30, kDrag.x() + 120, kDrag.y() + 20)))
                    return place;
            }
        return {};
    }

private slots:
    void initTestCase()
    {
        mFailed = true; // until it is done
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        QVERIFY(mBed.active());
        QVERIFY(mHome.isValid());
        mCompositor = std::make_unique<NestedCompositor>(gCompositor, qEnvironmentVariable("DISPLAY"),
                                                         mHome.filePath(QStringLiteral("runtime")), gScreen,
                                                         gCase->compositorScales ? gCase->scale : 1);
        if (const QString missing = mCompositor->missing(); !missing.isEmpty())
            GLINTAR_CANNOT_RUN(
                qPrintable(missing + QStringLiteral(" not installed (scripts/install-deps --test)")));
        mRuntime = mHome.filePath(QStringLiteral("runtime"));
        const QString ipc = mHome.filePath(QStringLiteral("ipc"));
        for (const QString &folder : {mRuntime, ipc}) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        }
        // The pointer rests where no window is drawn: the compositor draws it into its output.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(gScreen.width() - 1),
                         QString::number(gScreen.height() - 1)}));
        if (const QString error = mCompositor->start(); !error.isEmpty())
            GLINTAR_CANNOT_RUN(qPrintable(mCompositor->name() + QStringLiteral(" cannot run: ") + error));
        // A compositor that takes the outer pointer's motion as deltas (weston) agrees with it once
        // the pointer has been to both far corners.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
                         QString::number(gScreen.width() - 1), QString::number(gScreen.height() - 1)}));

        // Another program's window, beneath the programs': native where a compositor runs. The rows
        // of another screen than the plain one click nothing on it: it is an X window there, that
        // the test sizes to cover the screen as a desktop's background does.
        const bool onX = !mCompositor->nested() || gCase != &kScreenCases[0];
        QProcessEnvironment plain = mCompositor->session(QProcessEnvironment::systemEnvironment());
        plain.remove(QStringLiteral("LD_PRELOAD"));
        plain.insert(QStringLiteral("QT_QPA_PLATFORM"),
                     onX ? QStringLiteral("xcb") : QStringLiteral("wayland"));
        mClicker.setProcessEnvironment(plain);
        mClicker.start(gClicker, {QStringLiteral("--clicker")});
        QVERIFY(QTest::qWaitFor([&] { return clickerOutput().contains("clicker ready"); }, 20000));
        if (onX)
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                QStringLiteral("^Clicker$"), QStringLiteral("windowmove"),
                                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("windowsize"),
                                QString::number(gScreen.width()), QString::number(gScreen.height())},
                               mCompositor->xDisplay(), mCompositor->xAuthority())
                               .exitCode == 0;
                },
                10000));
        const bool clickerShown = QTest::qWaitFor(
            [&] { return screen().pixel(gScreen.width() / 2, gScreen.height() / 2) == kClickerColour; },
            20000);
        if (!clickerShown)
            shot(QStringLiteral("no-clicker"));
        QVERIFY2(clickerShown, "the other program's window did not show");
        // The window manager may move a window it was asked to move once more: the screen as it
        // settles.
        QImage before = screen();
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::qWait(300);
                const QImage now = screen();
                return std::exchange(before, now) == now;
            },
            10000));

        mPort = freePort();
        QProcessEnvironment env = mCompositor->session(freshAccountEnvironment(mHome.path()));
        QVERIFY2(env.contains(QStringLiteral("UMOCKDEV_DIR")), "no testbed folder to hand the program");
        env.insert(QStringLiteral("GLINTAR_IPC_DIR"), ipc);
        env.insert(QStringLiteral("FRAMEWICK_HTTP_PORT"), QString::number(mPort));
        if (!gCase->compositorScales && gCase->scale != 1)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(gCase->scale));
        mRunning.setProcessEnvironment(env);
        startInOwnPidNamespace(mRunning, gProgram);
        QVERIFY2(mRunning.waitForStarted(10000), qPrintable(mRunning.errorString()));
        UnitDescription description = selectionUnit();
        description.selection.videoWidth = gScreen.width() * gCase->rasterPerScreen;
        description.selection.videoHeight = gScreen.height() * gCase->rasterPerScreen;
        QCOMPARE(mBed.plug(description), std::string());
        // The whole description went over the wire and the unit is polled: its value requests.
        const QByteArray lastDefinition = QByteArray::fromHex("1805");
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return mBed.withUnit(
                             [&](UnitEmulator &unit) { return unit.polledAfter(lastDefinition); });
                     },
                     40000),
                 qPrintable(log()));
        // The main window on the screen: where it came over the clicker's window, once that no
        // longer changes and its panel is drawn. The compositor may frame it: the content is the
        // window's size, centred across and at the bottom of that.
        QRect box, last;
        const int scale = gCase->scale;
        const bool settled = QTest::qWaitFor(
            [&] {
                QTest::qWait(500);
                const QImage now = screen();
                box = cameOverTheClicker(before, now);
                const bool same = box.width() >= kMainWidth * scale && box.height() >= kMainHeight * scale &&
                                  box == last &&
                                  drawnIn(now, QRect(box.left() + 470 * scale, box.bottom() - 420 * scale,
                                                     400 * scale, 300 * scale));
                last = box;
                return same;
            },
            20000);
        if (!settled)
            shot(QStringLiteral("no-main-window"));
        QVERIFY2(settled, qPrintable(QStringLiteral("no main window settled: %1,%2 %3x%4\n")
                                         .arg(box.x())
                                         .arg(box.y())
                                         .arg(box.width())
                                         .arg(box.height()) +
                                     log()));
        const int margin = (box.width() - kMainWidth * scale) / 2;
        mMain = QRect(box.left() + margin, box.bottom() - margin - kMainHeight * scale + 1,
                      kMainWidth * scale, kMainHeight * scale);
        std::printf("%s: main window content at %d,%d (changed %d,%d %dx%d)\n", qPrintable(gCompositor),
                    mMain.x(), mMain.y(), box.x(), box.y(), box.width(), box.height());
        shot(QStringLiteral("main-window"));
        mFailed = false;
    }

    void cleanup() { mFailed = mFailed || QTest::currentTestFailed(); }

    void cleanupTestCase()
    {
        if (mRunning.state() != QProcess::NotRunning) {
            const qint64 framewick = childNamed(namespacedPid(mRunning), "Framewick");
            mRunning.kill();
            mRunning.waitForFinished(5000);
            if (framewick)
                ::kill(static_cast<pid_t>(framewick), SIGKILL);
        }
        mClicker.kill();
        mClicker.waitForFinished(5000);
        if (mCompositor)
            mCompositor->stop();
        if (mFailed || qEnvironmentVariableIsSet("GLINTAR_E2E_LOGS"))
            std::fprintf(stderr, "--- the program's log:\n%s\n--- %s:\n%s\n", qPrintable(log()),
                         qPrintable(gCompositor),
                         mCompositor ? qPrintable(mCompositor->log().right(3000)) : "");
    }

    // Show Selection from the keyboard, as the main window has it: the real Framewick starts and
    // its band is drawn around the unit's selection.
    void showSelectionDrawsTheBand()
    {
        // A click on the device list's empty part gives the window the keyboard.
        QVERIFY(clickAt(onMain(QPoint(120, kMainHeight - 60))));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                         QStringLiteral("alt+f"), QStringLiteral("Down"), QStringLiteral("Down"),
                         QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                         QStringLiteral("Return")}));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return (mFramewick = childNamed(namespacedPid(mRunning), "Framewick")) != 0; }, 20000),
            qPrintable(log()));
        const EmulatedSelection s = unitSelection();
        mSelection = QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom));
        QVERIFY2(QTest::qWaitFor([&] { return controlPage(mPort, "/oculet").contains("<li>Top: "); }, 20000),
                 qPrintable(log()));
        // Its control window comes after the first band: the rows below keep clear of it.
        QVERIFY2(QTest::qWaitFor([&] { return !controlWindow().isEmpty(); }, 10000),
                 "Framewick's control window is not there");
        QTest::qWait(500);
    }

    // The control page moves the selection to a place on the other program's window, clear of the
    // main window: the unit receives it, and the band is drawn there, in the same picture as the
    // warning where the unit's raster is not the screen's pixels, and only there.
    void controlPageMovesTheFrame()
    {
        const QRect place = clearPlace(QSize(200, 140));
        QVERIFY2(place.isValid(), "no place on the screen clear of the main window");
        QVERIFY2(moveSelectionTo(place),
                 "the unit did not take the selection, or the band is not drawn there");
        shot(QStringLiteral("moved"));
        if (gCase->rasterPerScreen == 1)
            QVERIFY2(!warningShown(), "a warning shows while the unit's raster is the screen's");
        else
            QVERIFY2(QTest::qWaitFor([&] { return warningShown(); }, 5000),
                     "no warning while the unit's raster is not the screen's");
    }

    // While the frame is shown, a click on the main window's panel reaches it: another page shows.
    void aClickOnThePanelReachesIt()
    {
        const QRect pageArea(onMain(QPoint(460, 100)), onMain(QPoint(960, 400)));
        const QImage pageBefore = screen().copy(pageArea);
        QVERIFY(bandShown());
        QVERIFY(clickAt(onMain(QPoint(350, 163)))); // the panel's second menu row
        QVERIFY2(QTest::qWaitFor([&] { return screen().copy(pageArea) != pageBefore; }, 3000),
                 "a click on the main window's panel did nothing while the frame was shown");
        shot(QStringLiteral("panel-clicked"));
    }

    // A drag of the band: the unit receives the selection moved by what the pointer moved, and the
    // band is drawn there.
    void aDragSendsTheUnitTheBlock()
    {
        const QPoint from = bandPoints(mSelection).at(2); // the top line
        const QRect moved = mSelection.translated(kDrag);
        QVERIFY2(dragReaches(from, from + kDrag, moved), "the unit did not receive the moved selection");
        mSelection = moved;
        QVERIFY(QTest::qWaitFor([&] { return bandShown(); }, 10000));
    }

    // With a raster larger than the screen, a selection reaching past the screen: a whole drag moves
    // it in the raster's edges, and one that would carry it past the raster holds it at the
    // raster's edge with its size. The control page puts it back after.
    void aWholeDragStaysInTheRaster()
    {
        if (gCase->rasterPerScreen == 1)
            QSKIP("the unit's raster is the screen's");
        const QRect before = mSelection;
        const QSize raster = gScreen * gCase->rasterPerScreen;
        const QRect large(QPoint(400, 200), QPoint(raster.width() - 400, raster.height() - 200));
        QVERIFY(moveSelectionTo(large));
        shot(QStringLiteral("large-selection"));
        QPoint from = bandPoints(large).at(2);
        QVERIFY2(dragReaches(from, from + kDrag, large.translated(kDrag)),
                 "a drag did not move the selection in the raster");
        from += kDrag;
        const int room = raster.width() - large.translated(kDrag).right();
        QVERIFY2(
            dragReaches(from, from + QPoint(room + 200, 0), large.translated(kDrag.x() + room, kDrag.y())),
            "a drag past the raster's edge did not hold the selection there at its size");
        QVERIFY(moveSelectionTo(before));
    }

    // While the frame is shown, clicks on another program's window outside the band and inside the
    // selection reach it.
    // Each also with the pointer resting on the target while the frame is drawn anew (the control
    // page moves it by a pixel): a compositor may pick the surface for a click when the pointer
    // last moved, or by what a window last drew.
    void clicksOffTheBandReachTheWindowBeneath()
    {
        QVERIFY(bandShown());
        shot(QStringLiteral("frame-shown"));
        const QPoint inside = mSelection.center();
        const QPoint outside(mSelection.right() + 115, mSelection.center().y());
        QVERIFY2(clickReachesClicker(inside), "a click inside the selection was lost");
        QVERIFY2(clickReachesClicker(outside), "a click 90 px clear of the band was lost");
        for (const QPoint &target : {inside, outside}) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(target.x()),
                             QString::number(target.y()), QStringLiteral("sleep"), QStringLiteral("0.3")}));
            const QRect nudged = mSelection.translated(0, mSelection.top() % 2 == 0 ? 1 : -1);
            QVERIFY(moveSelectionTo(nudged));
            QTest::qWait(300);
            const int before = clicksSoFar();
            QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            QVERIFY2(QTest::qWaitFor([&] { return clicksSoFar() > before; }, 3000),
                     target == inside
                         ? "a click inside the selection was lost after the frame was drawn anew"
                         : "a click 90 px clear of the band was lost after the frame was drawn anew");
        }
        QVERIFY(bandShown());
    }

    // A drag that the screen's edge stops: the press on the left line, the pointer on to the right
    // until the frame meets the edge and the pointer goes on into the selection, off the band's
    // windows. The window that took the press keeps the pointer: the release ends the hold, and the
    // unit receives the selection at the edge. The control page puts it back after.
    void aDragOffTheBandEndsAtTheRelease()
    {
        const QRect before = mSelection;
        const QPoint from = bandPoints(mSelection).at(0);
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                         QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"),
                         QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.3")}));
        const int last = gScreen.width() - 1;
        for (int x = from.x() + 150; x < last + 150; x += 150)
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(std::min(x, last)),
                             QString::number(from.y()), QStringLiteral("sleep"), QStringLiteral("0.15")}));
        QVERIFY(xdotool({QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"),
                         QStringLiteral("1")}));
        const int width = before.right() - before.left();
        const QByteArray block = ControlBlock::selection(
            gScreen.width() - width, gScreen.width(), before.top(), before.bottom(), unitSelection().aspect);
        QVERIFY2(QTest::qWaitFor([&] { return blocksReceived().contains(block); }, 10000),
                 qPrintable(
                     QStringLiteral("the hold did not end with %1").arg(QString::fromLatin1(block.toHex()))));
        QVERIFY(moveSelectionTo(before));
    }

    // Ignore Clicks, ticked on Framewick's control window: a press on the band sends the unit
    // nothing. Printed: whether the compositor gave that press to the window beneath.
    void ignoreClicksSendsNothing()
    {
        const QString display = mCompositor->xDisplay(), auth = mCompositor->xAuthority();
        const QString control = controlWindow();
        QVERIFY2(!control.isEmpty(), "Framewick's control window is not there");
        (void)run(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), control}, display, auth);
        // Its content's place: XWayland's root is the compositor's screen.
        const QString info = QString::fromLatin1(
            run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), control}, display, auth).out);
        const auto field = [&](const char *name) {
            const auto m =
                QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const QPoint at(field("Absolute upper-left X"), field("Absolute upper-left Y"));
        QVERIFY2(at.x() >= 0 && at.y() >= 0, qPrintable(info));
        QTest::qWait(500);
        QVERIFY(clickAt(at + QPoint(20, 33))); // the Ignore Clicks box
        // The frame turns faint, and the replacement frame the activation brings has settled.
        QTest::qWait(1500);
        QVERIFY(bandShown());
        shot(QStringLiteral("ignore-clicks"));
        const qsizetype blocks = pressBlocks();
        const int clicks = clicksSoFar();
        QVERIFY(clickAt(bandPoints(mSelection).at(0)));
        QVERIFY(clickAt(bandPoints(mSelection).at(3)));
        QTest::qWait(800);
        QCOMPARE(pressBlocks(), blocks);
        std::printf(
            "%s: under Ignore Clicks, %d of 2 presses on the band's lines reached the window beneath\n",
            qPrintable(gCompositor), clicksSoFar() - clicks);
        std::fflush(stdout);
    }

    // Hide Selection on the toolbar, clicked while the frame is shown: Framewick ends, and the
    // band is gone from the screen.
    void hideSelectionOnTheToolbarEndsFramewick()
    {
        QVERIFY(mFramewick != 0);
        // The clicks on the other program's window raised it over the main window: it goes.
        mClicker.kill();
        mClicker.waitForFinished(5000);
        QTest::qWait(1000);
        const QImage shown = screen();
        QList<QRgb> band;
        for (const QPoint &p : bandPoints(mSelection))
            band << shown.pixel(p);
        shot(QStringLiteral("before-hide"));
        QVERIFY(clickAt(onMain(QPoint(kMainWidth - 115, 45))));
        QVERIFY2(QTest::qWaitFor([&] { return processGone(mFramewick); }, 5000),
                 "a click on Hide Selection did not end Framewick");
        // No band left where it was: every side's line shows what lies beneath.
        const auto bandGone = [&] {
            const QImage now = screen();
            const QList<QPoint> points = bandPoints(mSelection);
            for (qsizetype i = 0; i < points.size(); ++i)
                if (now.pixel(points[i]) == band[i])
                    return false;
            return true;
        };
        const bool gone = QTest::qWaitFor(bandGone, 5000);
        shot(QStringLiteral("hidden"));
        QVERIFY2(gone, "a band is left on the screen");
        QVERIFY(mRunning.state() == QProcess::Running);
    }
};

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: tst_compositor_e2e PROGRAM CLICKER COMPOSITOR [SCREEN] [Qt Test arguments]\n");
        return 2;
    }
    gProgram = QString::fromLocal8Bit(argv[1]);
    gClicker = QString::fromLocal8Bit(argv[2]);
    gCompositor = QString::fromLocal8Bit(argv[3]);
    int used = 3;
    if (argc > 4) {
        const auto named =
            std::find_if(std::begin(kScreenCases), std::end(kScreenCases),
                         [&](const ScreenCase &c) { return std::strcmp(c.name, argv[4]) == 0; });
        if (named != std::end(kScreenCases)) {
            gCase = named;
            used = 4;
        }
    }
    for (int i = 1; i + used < argc; ++i)
        argv[i] = argv[i + used];
    argc -= used;
    // The test reads the screen in its pixels: a scale is the programs' alone.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    {
        UmockdevHidraw probe;
        if (!probe.active()) {
            std::fprintf(stderr, "tst_compositor_e2e: not running under umockdev's preload%s\n",
                         GlintarTest::underCi() ? "; failing because CI=true" : "; skipped");
            return GlintarTest::underCi() ? 1 : 77;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "tst_compositor_e2e: xdotool is not installed (scripts/install-deps --test)%s\n",
                     GlintarTest::underCi() ? "; failing because CI=true" : "; skipped");
        return GlintarTest::underCi() ? 1 : 77;
    }
    QGuiApplication app(argc, argv);
    gScreen = QGuiApplication::primaryScreen()->size();
    TestCompositorEndToEnd test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_compositor_e2e.moc"
