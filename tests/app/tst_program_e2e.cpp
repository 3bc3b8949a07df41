// The assembled program as a user meets it: the real glintar-control executable, built or
// installed, on an X server of its own under openbox, with an emulated screen-selection unit at
// /dev/hidraw0 behind the real hidapi backend (umockdev's handlers run in this process; the program
// is started as a child under the same preload and testbed). Driven with the keyboard through
// xdotool and watched through the X server (window names and places, the screen's pixels), /proc
// (the processes) and the unit's own record of what reached it:
// the unit appears and its panel builds; a rename redraws the unit's row at once; Get Info opens
// centred over the main window; Show Selection starts the real Framewick from the path the program
// computes itself, the overlay draws, the control page moves the frame and the unit receives the
// selection; Hide Selection ends Framewick; File > Exit ends both programs.
//
// Usage: tst_program_e2e (PROGRAM | --installed) [Qt Test arguments]. --installed first installs
// the build (`cmake --install --strip`) into a temporary prefix and starts the program from there.
// Prints two figures: Show Selection to the overlay's first paint that stays, beside a minimal Qt
// program's start to its first paint that stays, and Exit to both processes gone.
#include "platform/UmockdevHidraw.h" // before Qt: gio's "signals" member

#include "ipc/ControlBlock.h"
#include "support/CannotRun.h"
#include "support/ControlPage.h"
#include "support/ProgramRuns.h"
#include "support/ReplacementCount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

using namespace GlintarTest;

namespace {

QString gProgramArgument; // the program's path, or "--installed"

// The X tools run without the preload: they need nothing of the testbed.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    return env;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 20000)
{
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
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

// Keys to a window, once the window manager has made it the active one.
bool keysTo(const QString &window, const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                               QStringLiteral("key"), QStringLiteral("--clearmodifiers")} +
                   keys);
}

// The first visible window whose name matches the pattern; empty when there is none.
QString windowNamed(const QString &pattern)
{
    const Run found =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
    return found.exitCode == 0 ? QString::fromLatin1(found.out).section(QLatin1Char('\n'), 0, 0).trimmed()
                               : QString();
}

QString waitForWindow(const QString &pattern, int timeoutMs = 20000)
{
    QString window;
    (void)QTest::qWaitFor([&] { return !(window = windowNamed(pattern)).isEmpty(); }, timeoutMs);
    return window;
}

// A window's content on the screen, from xwininfo (absolute, without the frame).
QRect placeOf(const QString &window)
{
    const Run info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const QString text = QString::fromLatin1(info.out);
    const auto field = [&](const char *name) {
        const auto m =
            QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

// A window's place once the window manager is done with it: the same on two polls in a row.
// An empty rectangle when it did not settle.
QRect settledPlaceOf(const QString &window)
{
    QRect last;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QRect now = placeOf(window);
            const bool same = now == last && now.width() > 0;
            last = now;
            return same;
        },
        10000);
    return settled ? last : QRect();
}

QString activeWindow()
{
    const Run active = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    return QString::fromLatin1(active.out).trimmed();
}

// What the screen shows in rect.
QImage screenAt(const QRect &rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Where the overlay draws the band around the unit's selection (left 100, right 740, top 50,
// bottom 530; on this screen the edges are screen pixels): a piece of the left band, and a piece
// of the top band, which moves when the top edge does. Both lie above and left of the main window
// and away from Framewick's own window.
const QRect kLeftBand(80, 70, 40, 100);
const QRect kTopBand(200, 30, 80, 50);

// Polls the screen at rect, at most 2 ms apart, until it has shown something other than before
// on every poll for 500 ms: the time on clock of the first of those polls, or -1 when that does
// not happen before timeoutMs. A change that goes again within 500 ms does not count.
qint64 firstLastingChange(const QRect &rect, const QImage &before, const QElapsedTimer &clock,
                          qint64 timeoutMs)
{
    qint64 since = -1;
    while (clock.elapsed() < timeoutMs) {
        const qint64 poll = clock.nsecsElapsed();
        const bool changed = screenAt(rect) != before;
        if (!changed)
            since = -1;
        else if (since < 0)
            since = poll;
        else if (poll - since >= 500'000'000)
            return since / 1'000'000;
        const qint64 next = poll + 1'000'000;
        const qint64 left = next - clock.nsecsElapsed();
        if (left > 0)
            QThread::usleep(static_cast<unsigned long>(left / 1000));
    }
    return -1;
}

// The processes whose parent is pid and whose name is comm.
QList<qint64> childrenNamed(qint64 pid, const QByteArray &comm)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 child = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = status.readAll();
        if (text.startsWith("Name:\t" + comm + '\n') &&
            text.contains("\nPPid:\t" + QByteArray::number(pid) + '\n'))
            found.append(child);
    }
    return found;
}

bool processGone(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A child that has ended but not been reaped is a zombie: gone for the user.
    return !status.open(QIODevice::ReadOnly) || status.readAll().contains("\nState:\tZ");
}

} // namespace

class TestProgramEndToEnd : public QObject {
    Q_OBJECT

    UmockdevHidraw mBed;
    QTemporaryDir mPrefix; // the install, for --installed
    QTemporaryDir mHome;
    QString mProgram;
    QProcess mRunning;
    quint16 mPort = 0;
    QString mMain;    // the main window
    QRect mMainPlace; // its content on the screen
    qint64 mFramewick = 0;
    // Framewick's writes of its preferences file over the whole run (both of its starts).
    std::unique_ptr<ReplacementCount> mFramewickWrites;

    QString mLog;

    // What the program has logged so far.
    [[nodiscard]] const QString &log()
    {
        mLog += QString::fromUtf8(mRunning.readAllStandardError());
        return mLog;
    }
    [[nodiscard]] bool installed() const { return gProgramArgument == QLatin1String("--installed"); }

    // Opens the File menu on Show Selection (or Hide Selection: the same item) from the keyboard:
    // the menu opens on its first item, and with a unit selected every item above it is enabled.
    bool openMenuAtShowOrHideSelection()
    {
        return keysTo(mMain, {QStringLiteral("alt+f"), QStringLiteral("Down"), QStringLiteral("Down"),
                              QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")});
    }
    bool chooseShowOrHideSelection()
    {
        return openMenuAtShowOrHideSelection() && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    // The minimal Qt program's band where the overlay draws Framewick's, from its start to its first
    // paint that stays (as firstLastingChange), in the program's environment; -1 when it never
    // painted. It is gone again, and the screen as before, on return.
    qint64 minimalProgramFirstLastingPaint(const QImage &before)
    {
        QProcess minimal;
        minimal.setProcessEnvironment(mRunning.processEnvironment());
        minimal.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        minimal.start(QStringLiteral(GLINTAR_MINIMAL_OVERLAY), {QStringLiteral("100"), QStringLiteral("740"),
                                                                QStringLiteral("50"), QStringLiteral("530")});
        const qint64 firstPaint = firstLastingChange(kLeftBand, before, clock, 20000);
        minimal.kill();
        minimal.waitForFinished(5000);
        if (!QTest::qWaitFor([&] { return screenAt(kLeftBand) == before; }, 10000))
            return -1;
        return firstPaint;
    }
    // The unit's screen selection as the unit holds it.
    [[nodiscard]] EmulatedSelection selection()
    {
        return mBed.withUnit([](UnitEmulator &unit) { return unit.description().selection; });
    }
    [[nodiscard]] QList<QByteArray> blocksReceived()
    {
        return mBed.withUnit([](UnitEmulator &unit) { return unit.controlBlocksReceived(); });
    }
    [[nodiscard]] qint64 framewickStarted()
    {
        const QList<qint64> found = childrenNamed(namespacedPid(mRunning), "Framewick");
        return found.size() == 1 ? found.first() : 0;
    }

private slots:
    void initTestCase()
    {
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        QVERIFY(mBed.active());
        mProgram = gProgramArgument;
        if (installed()) {
            QVERIFY(mPrefix.isValid());
            const Run install = run(QStringLiteral(GLINTAR_CMAKE),
                                    {QStringLiteral("--install"), QStringLiteral(GLINTAR_BUILD_DIR),
                                     QStringLiteral("--prefix"), mPrefix.path(), QStringLiteral("--strip")},
                                    120000);
            QVERIFY2(install.exitCode == 0, install.out.constData());
            mProgram = mPrefix.filePath(QStringLiteral("bin/glintar-control"));
        }
        QVERIFY2(QFileInfo(mProgram).isExecutable(), qPrintable(mProgram));
        mPort = freePort();
        QVERIFY(mPort != 0);

        // A fresh account: every folder the program and Framewick write is a temporary one.
        QVERIFY(mHome.isValid());
        const QString config = mHome.filePath(QStringLiteral(".config"));
        QCOMPARE(::mkdir(QFile::encodeName(config).constData(), 0700), 0);
        mFramewickWrites = std::make_unique<ReplacementCount>(config, QStringLiteral("com.vorlo.framewick"));
        QVERIFY(mFramewickWrites->active());
        // This process's environment carries the preload and the testbed.
        QProcessEnvironment env = GlintarTest::freshAccountEnvironment(mHome.path());
        QVERIFY2(env.contains(QStringLiteral("UMOCKDEV_DIR")), "no testbed folder to hand the program");
        // Both folders the user's own: the program refuses a socket folder others may enter.
        const QString runtime = mHome.filePath(QStringLiteral("runtime"));
        const QString ipc = mHome.filePath(QStringLiteral("ipc"));
        for (const QString &folder : {runtime, ipc}) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        }
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("GLINTAR_IPC_DIR"), ipc);
        env.insert(QStringLiteral("FRAMEWICK_HTTP_PORT"), QString::number(mPort));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        mRunning.setProcessEnvironment(env);
        startInOwnPidNamespace(mRunning, mProgram);
        QVERIFY2(mRunning.waitForStarted(10000), qPrintable(mRunning.errorString()));
        mMain = waitForWindow(QStringLiteral("^Glintar Control$"));
        QVERIFY2(!mMain.isEmpty(), qPrintable(log()));
        mMainPlace = settledPlaceOf(mMain);
        QVERIFY(mMainPlace.isValid());
    }

    void cleanupTestCase()
    {
        // After a failure: the program and its Framewick (found while it is still the parent).
        if (mRunning.state() != QProcess::NotRunning) {
            const QList<qint64> framewick = childrenNamed(namespacedPid(mRunning), "Framewick");
            mRunning.kill();
            mRunning.waitForFinished(5000);
            for (const qint64 pid : framewick)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        const QString output = log();
        if (!output.isEmpty())
            std::fprintf(stderr, "--- the program's log:\n%s\n", qPrintable(output));
    }

    // Plugged in while the program runs: it finds the unit, downloads its description and builds
    // its panel right of the device list.
    void unitAppearsAndItsPanelBuilds()
    {
        const QRect panel(mMainPlace.x() + 260, mMainPlace.y() + 120, mMainPlace.width() - 270,
                          mMainPlace.height() - 130);
        const QImage empty = screenAt(panel);
        UnitDescription d = selectionUnit();
        d.name = "Booth A";
        d.serial = "e2e-0001";
        QCOMPARE(mBed.plug(d), std::string());
        // The whole description went over the wire and the unit is polled: its value requests.
        const QByteArray lastDefinition = QByteArray::fromHex("1805");
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return mBed.withUnit(
                             [&](UnitEmulator &unit) { return unit.polledAfter(lastDefinition); });
                     },
                     30000),
                 qPrintable(log()));
        QVERIFY2(QTest::qWaitFor([&] { return screenAt(panel) != empty; }, 10000), "no panel was drawn");
    }

    // Rename from the keyboard: the unit's row shows the new name at once, not at some later
    // paint. The row is compared with itself in the same state, the window active again.
    void renameRedrawsTheRow()
    {
        const QRect list(mMainPlace.x(), mMainPlace.y(), 250, mMainPlace.height());
        const QImage before = screenAt(list);
        QVERIFY(keysTo(mMain, {QStringLiteral("ctrl+alt+r")}));
        const QString rename = waitForWindow(QStringLiteral("^Rename Glintar$"));
        QVERIFY2(!rename.isEmpty(), qPrintable(log()));
        QVERIFY(keysTo(rename, {QStringLiteral("ctrl+a")}));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Booth B")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        // The unit took the new name, and the program has read it back (the Info window's title
        // below names the unit as the program holds it).
        QVERIFY(QTest::qWaitFor(
            [&] {
                return mBed.withUnit([](UnitEmulator &unit) { return unit.description().name; }) == "Booth B";
            },
            10000));
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == mMain; }, 10000));
        // A selected row is drawn in another colour while its window is inactive: the comparison
        // counts once the right edge of the list, where no text reaches, is drawn as before.
        const int edge = list.width() - 8;
        const auto asActiveAsBefore = [&](const QImage &now) {
            for (int y = 0; y < now.height(); ++y)
                if (now.pixel(edge, y) != before.pixel(edge, y))
                    return false;
            return true;
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage now = screenAt(list);
                         return asActiveAsBefore(now) && now != before;
                     },
                     3000),
                 "the renamed unit's row still shows its old name");
    }

    // Get Info opens the unit's Info window (its title names the unit: the new name), centred over
    // the main window.
    void getInfoOpensCentred()
    {
        QVERIFY(keysTo(mMain, {QStringLiteral("ctrl+i")}));
        const QString info = waitForWindow(QStringLiteral("^Booth B Info$"));
        QVERIFY2(!info.isEmpty(), qPrintable(log()));
        // The window manager frames it after it is mapped, and the program places it again then:
        // it must come to rest centred (within a few pixels), not merely have been centred once.
        QRect place;
        const auto centred = [&] {
            place = placeOf(info);
            const QPoint off = place.center() - mMainPlace.center();
            return std::abs(off.x()) <= 3 && std::abs(off.y()) <= 3;
        };
        const bool cameCentred = QTest::qWaitFor(centred, 5000);
        QVERIFY2(cameCentred && settledPlaceOf(info) == place && centred(),
                 qPrintable(QStringLiteral("Info window at %1,%2 %3x%4, main window at %5,%6 %7x%8")
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(mMainPlace.x())
                                .arg(mMainPlace.y())
                                .arg(mMainPlace.width())
                                .arg(mMainPlace.height())));
    }

    // Show Selection starts the real Framewick from the program's own resources folder; its
    // overlay draws the unit's selection on the screen.
    void showSelectionStartsFramewick()
    {
        const QString info = windowNamed(QStringLiteral("^Booth B Info$"));
        if (!info.isEmpty()) {
            QVERIFY(keysTo(info, {QStringLiteral("alt+F4")}));
            QVERIFY(QTest::qWaitFor([] { return windowNamed(QStringLiteral("^Booth B Info$")).isEmpty(); },
                                    10000));
        }
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == mMain; }, 10000));
        QVERIFY(!mMainPlace.intersects(kLeftBand) && !mMainPlace.intersects(kTopBand));
        const QImage before = screenAt(kLeftBand);
        const qint64 minimal = minimalProgramFirstLastingPaint(before);
        QVERIFY2(minimal > 0, "the minimal Qt program's band did not stay on the screen");
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == mMain; }, 10000));
        // The clock starts just before the key that chooses the item, in a menu already open. The
        // tool that types it is started, and has answered once, before that: the minimal program's
        // figure holds no tool's start-up either.
        QVERIFY(openMenuAtShowOrHideSelection());
        QProcess choose;
        choose.setProcessEnvironment(toolEnvironment());
        choose.start(QStringLiteral("xdotool"), {QStringLiteral("-")}); // commands line by line
        QVERIFY(choose.waitForStarted(10000));
        choose.write("getmouselocation\n");
        QVERIFY(choose.waitForBytesWritten(10000));
        QVERIFY(choose.waitForReadyRead(10000));
        QElapsedTimer clock;
        clock.start();
        choose.write("key Return\n");
        QVERIFY(choose.waitForBytesWritten(10000));
        choose.closeWriteChannel();
        const qint64 firstPaint = firstLastingChange(kLeftBand, before, clock, 30000);
        QVERIFY(choose.waitForFinished(10000));
        QVERIFY2(firstPaint >= 0, qPrintable(QStringLiteral("no band stayed on the screen\n") + log()));
        std::printf("show-selection: first lasting paint %lld ms, minimal Qt program %lld ms, ratio %.2f\n",
                    static_cast<long long>(firstPaint), static_cast<long long>(minimal),
                    static_cast<double>(firstPaint) / static_cast<double>(minimal));
        std::fflush(stdout);
        QVERIFY((mFramewick = framewickStarted()) != 0);
        // The one the program's rule finds: in the resources folder beside the program as built,
        // in lib/glintar-control/ when installed.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(mFramewick)).symLinkTarget();
        if (installed())
            QCOMPARE(exe, QDir::cleanPath(mPrefix.filePath(QStringLiteral("lib/glintar-control/Framewick"))));
        else
            QVERIFY2(exe.startsWith(QFileInfo(mProgram).absolutePath() + QLatin1Char('/')) &&
                         exe.endsWith(QLatin1String("/Framewick/Framewick")),
                     qPrintable(exe));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return controlPage(mPort, "/oculet").contains(controlPageEdges(50, 530, 100, 740)); },
                10000),
            controlPage(mPort, "/oculet").constData());
    }

    // The control page sets the selection: the unit receives it, reports it back, and the frame
    // moves on the screen.
    void controlPageMovesTheFrame()
    {
        const QImage before = screenAt(kTopBand);
        QVERIFY(
            controlPage(mPort, "/oculet?top=60&bottom=500").contains(controlPageEdges(60, 500, 100, 740)));
        const QByteArray sent = ControlBlock::selection(100, 740, 60, 500, 2);
        QVERIFY(QTest::qWaitFor([&] { return blocksReceived().contains(sent); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return selection().top == 60 && selection().bottom == 500; }, 10000));
        QVERIFY(QTest::qWaitFor(
            [&] { return controlPage(mPort, "/oculet").contains(controlPageEdges(60, 500, 100, 740)); },
            10000));
        QVERIFY2(QTest::qWaitFor([&] { return screenAt(kTopBand) != before; }, 10000),
                 "the frame did not move");
    }

    void hideSelectionEndsFramewick()
    {
        QVERIFY(mFramewick != 0);
        QVERIFY(chooseShowOrHideSelection());
        QVERIFY2(QTest::qWaitFor([&] { return processGone(mFramewick); }, 10000), qPrintable(log()));
        QVERIFY(mRunning.state() == QProcess::Running);
    }

    // Shown again, then File > Exit: the program ends, and Framewick with it.
    void exitEndsBothPrograms()
    {
        QVERIFY(chooseShowOrHideSelection());
        QVERIFY(QTest::qWaitFor([&] { return (mFramewick = framewickStarted()) != 0; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return controlPage(mPort, "/oculet").contains("<li>Top: "); }, 10000));
        // Framewick's control window comes after its first band and takes the focus when it does:
        // the keys go to the main window once it is there.
        QVERIFY(QTest::qWaitFor([] { return !windowNamed(QStringLiteral("^Framewick$")).isEmpty(); }, 10000));
        QVERIFY(keysTo(mMain, {QStringLiteral("alt+f"), QStringLiteral("x")}));
        QElapsedTimer exiting;
        exiting.start();
        QVERIFY2(mRunning.waitForFinished(20000), "the program did not end on File > Exit");
        QVERIFY(QTest::qWaitFor([&] { return processGone(mFramewick); }, 10000));
        const qint64 gone = exiting.elapsed();
        std::printf("figure: Exit to both processes gone: %lld ms\n", static_cast<long long>(gone));
        // Each of Framewick's two runs writes its file when its first band is on the screen and
        // when it quits, at most: once for each burst of changes.
        const int framewickWrites = mFramewickWrites->count();
        std::printf("figure: Framewick's preferences written %d times in its two runs\n", framewickWrites);
        QVERIFY2(framewickWrites >= 1 && framewickWrites <= 4, qPrintable(QString::number(framewickWrites)));
        std::fflush(stdout);
        QCOMPARE(mRunning.exitStatus(), QProcess::NormalExit);
        QCOMPARE(mRunning.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tst_program_e2e (PROGRAM | --installed) [Qt Test arguments]\n");
        return 2;
    }
    gProgramArgument = QString::fromLocal8Bit(argv[1]);
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;
    {
        // Without the preload nothing here can run: in CI that is a failure, elsewhere a skip.
        UmockdevHidraw probe;
        if (!probe.active()) {
            std::fprintf(stderr, "tst_program_e2e: not running under umockdev's preload%s\n",
                         GlintarTest::underCi() ? "; failing because CI=true" : "; skipped");
            return GlintarTest::underCi() ? 1 : 77;
        }
    }
    for (const char *tool : {"xdotool", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "tst_program_e2e: %s is not installed (scripts/install-deps --test)%s\n",
                         tool, GlintarTest::underCi() ? "; failing because CI=true" : "; skipped");
            return GlintarTest::underCi() ? 1 : 77;
        }
    }
    QGuiApplication app(argc, argv);
    TestProgramEndToEnd test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_program_e2e.moc"
