// The real program, on an X server of its own, meets an emulated unit behind the real hidapi
// backend (umockdev) whose menu-cache file on the account lists one control a hundred thousand
// times in one menu. The cache is read as far as a unit can describe, the panel is built and the
// unit polled, and the peak memory stays within a start with a bundled simulated-unit file plus
// twice the cache file's size plus 32 MiB.
//
// Usage: tst_program_hostile_cache PROGRAM [Qt Test arguments], under umockdev's preload.
#include "platform/UmockdevHidraw.h" // before Qt: gio's "signals" member

#include "support/CannotRun.h"
#include "support/ProcStatus.h"
#include "support/ProgramRuns.h"
#include "support/Sanitizers.h"
#include "support/UnitDescriptionJson.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace GlintarTest;

namespace {

QString gProgram;
constexpr qint64 kMiB = 1024 * 1024;

bool mainWindowShown()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Glintar Control$")});
    return search.waitForFinished(10000) && search.exitStatus() == QProcess::NormalExit &&
           search.exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

class TestProgramHostileCache : public QObject {
    Q_OBJECT
    UmockdevHidraw mBed;
    QTemporaryDir mHome;
    QProcess mRunning;
    QByteArray mLog;

    // Starts the program on the fresh account in mHome, with args, and polls it until done()
    // holds (at most 60 s) or more than memoryCap is resident; the peak it reached.
    qint64 runUntil(const QStringList &args, const std::function<bool()> &done, qint64 memoryCap)
    {
        QProcessEnvironment env = freshAccountEnvironment(mHome.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        mRunning.setProcessEnvironment(env);
        startInOwnPidNamespace(mRunning, gProgram, args);
        if (!mRunning.waitForStarted(10000))
            return -1;
        qint64 peak = -1;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && mRunning.state() == QProcess::Running) {
            mRunning.waitForReadyRead(100); // a poll of the child that does not busy-wait
            mLog += mRunning.readAllStandardError();
            peak = std::max(peak, statusBytes(namespacedPid(mRunning), "VmHWM"));
            if (peak > memoryCap || done())
                break;
        }
        peak = std::max(peak, statusBytes(namespacedPid(mRunning), "VmHWM"));
        mRunning.kill();
        mRunning.waitForFinished(5000);
        return peak;
    }

private slots:
    void initTestCase()
    {
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        QVERIFY(mBed.active());
        QVERIFY(mHome.isValid());
    }

    void cacheIsReadAsFarAsAUnitDescribes()
    {
        // What a start with a bundled file takes.
        const QString bundled = mHome.filePath(QStringLiteral("Demo Scaler.sim"));
        QVERIFY(QFile::copy(QStringLiteral(GLINTAR_TEST_SIMFILES "/Demo Scaler.sim"), bundled));
        const qint64 usual = runUntil({bundled}, mainWindowShown, qint64(4) << 30);
        QVERIFY2(usual > 0, mLog.constData());

        UnitDescription unit = sampleUnit();
        UnitDescription cached = unit;
        cached.menus[0].entries = QList<int>(100000, 0);
        const QByteArray cache = descriptionToJson(cached);
        QVERIFY(
            writeFile(mHome.filePath(QStringLiteral(
                          ".local/share/Corvane Broadcast/Glintar Control/Cache/GL100_1.0_3.cached.json")),
                      cache));
        mLog.clear();
        const qint64 allowed = usual + 2 * cache.size() + 32 * kMiB;
        // A sanitizer build keeps freed memory resident a while: its figure bounds nothing there,
        // and only a runaway stops it.
        const qint64 cap = allowed + GlintarTest::kHeldFreedBytes;
        bool plugged = false;
        const qint64 peak = runUntil(
            {},
            [&] {
                if (!plugged && mainWindowShown())
                    plugged = mBed.plug(unit).empty();
                // The panel is built once the unit is polled.
                return plugged && mLog.contains("menu entries left out") &&
                       mBed.withUnit([](UnitEmulator &u) {
                           return std::any_of(
                               u.frameLog().cbegin(), u.frameLog().cend(),
                               [](const QByteArray &f) { return f.size() > 1 && quint8(f.at(1)) == 0x18; });
                       });
            },
            cap);
        const QString figures = QStringLiteral("%1 MiB peak for a %2 KiB cache, %3 MiB usual, %4 MiB allowed")
                                    .arg(double(peak) / kMiB, 0, 'f', 1)
                                    .arg(cache.size() / 1024)
                                    .arg(double(usual) / kMiB, 0, 'f', 1)
                                    .arg(double(allowed) / kMiB, 0, 'f', 1);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(plugged, mLog.constData());
        QVERIFY2(peak > 0 && peak <= (GlintarTest::kMemoryFiguresHold ? allowed : cap), qPrintable(figures));
        QVERIFY2(mLog.contains("_ERR: glJSON() 99942 menu entries left out"), mLog.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tst_program_hostile_cache PROGRAM [Qt Test arguments]\n");
        return 2;
    }
    gProgram = QString::fromLocal8Bit(argv[1]);
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;
    {
        // Without the preload nothing here can run: in CI that is a failure, elsewhere a skip.
        UmockdevHidraw probe;
        if (!probe.active()) {
            std::fprintf(stderr, "tst_program_hostile_cache: not running under umockdev's preload%s\n",
                         GlintarTest::underCi() ? "; failing because CI=true" : "; skipped");
            return GlintarTest::underCi() ? 1 : 77;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr,
                     "tst_program_hostile_cache: xdotool is not installed (scripts/install-deps --test)%s\n",
                     GlintarTest::underCi() ? "; failing because CI=true" : "; skipped");
        return GlintarTest::underCi() ? 1 : 77;
    }
    QCoreApplication app(argc, argv);
    TestProgramHostileCache test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_program_hostile_cache.moc"
