// The real program started as the shell starts it for a simulated-unit file, on a fresh account
// and an X server of its own, where the file never ends or never answers: a link to /dev/zero,
// a FIFO with no writer, a FIFO fed without end, a file that grows past any unit file. The
// main window appears, the log says why the file was refused, the program runs on, and its
// memory stays near what a start with a small unit file takes.
#include "support/CannotRun.h"
#include "support/HostileFiles.h"
#include "support/ProcStatus.h"
#include "support/ProgramRuns.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace GlintarTest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kUnitFileBound = 16 * kMiB;

bool mainWindowShown()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Glintar Control$")});
    return search.waitForFinished(10000) && search.exitStatus() == QProcess::NormalExit &&
           search.exitCode() == 0;
}

struct Start {
    bool windowShown = false;
    bool logged = false;
    bool stillRunning = false;
    qint64 peakMemory = -1;
    QByteArray log;
};

// Starts the program on a fresh account with file as its one document and waits (at most 20 s)
// for its main window and, when logLine is given, that line on its standard error. It is
// stopped once more than memoryCap is resident.
Start startWith(const QString &file, const QByteArray &logLine, qint64 memoryCap)
{
    Start start;
    QTemporaryDir home;
    QProcessEnvironment env = freshAccountEnvironment(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    startInOwnPidNamespace(program, QStringLiteral(GLINTAR_PROGRAM), {file});
    if (!program.waitForStarted(10000))
        return start;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        program.waitForReadyRead(100); // a poll of the child that does not busy-wait
        start.log += program.readAllStandardError();
        start.peakMemory = statusBytes(namespacedPid(program), "VmHWM");
        if (start.peakMemory > memoryCap)
            break;
        start.logged = logLine.isEmpty() || start.log.contains(logLine);
        start.windowShown = start.windowShown || mainWindowShown();
        if (start.windowShown && start.logged)
            break;
    }
    start.stillRunning = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(5000);
    return start;
}

} // namespace

class TestProgramEndlessSim : public QObject {
    Q_OBJECT
    qint64 mUsualPeak = 0;

private slots:
    void initTestCase()
    {
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GLINTAR_CANNOT_RUN("xdotool is not installed (scripts/install-deps --test)");
        // What a start with a small unit file takes.
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("Small.sim"));
        QFile out(small);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            "{\"format\":1,\"modelNumber\":\"GL 9\",\"modelName\":\"Tiny\",\"name\":\"Tiny\","
            "\"swVersion\":\"1\",\"hwVersion\":\"1\",\"serialNumber\":\"1\",\"menu\":[],\"control\":[]}\n");
        out.close();
        const Start usual = startWith(small, {}, qint64(4) << 30);
        QVERIFY2(usual.windowShown && usual.stillRunning, usual.log.constData());
        mUsualPeak = usual.peakMemory;
        QVERIFY(mUsualPeak > 0);
    }

    void refusesTheFileAndShowsItsWindow_data()
    {
        QTest::addColumn<HostileShape>("shape");
        QTest::addColumn<QByteArray>("why");
        for (const HostileShape shape : kEveryHostileShape)
            QTest::newRow(shapeName(shape))
                << shape
                << QByteArray(shape == HostileShape::GrowingFile ? "file too large" : "not a regular file");
    }
    void refusesTheFileAndShowsItsWindow()
    {
        QFETCH(HostileShape, shape);
        QFETCH(QByteArray, why);
        QTemporaryDir dir;
        const HostileFile file(shape, dir.filePath(QStringLiteral("Endless.sim")));
        QVERIFY(file.ok());
        QVERIFY(file.grownPast(kUnitFileBound));

        const qint64 allowed = mUsualPeak + 2 * kUnitFileBound + 64 * kMiB;
        const Start started = startWith(
            file.path(), "Sim file: " + QFile::encodeName(file.path()) + " failed to load: " + why, allowed);
        QVERIFY2(started.peakMemory <= allowed, qPrintable(QStringLiteral("%1 MiB resident, %2 MiB usual")
                                                               .arg(started.peakMemory / kMiB)
                                                               .arg(mUsualPeak / kMiB)));
        QVERIFY2(started.windowShown, started.log.constData());
        QVERIFY2(started.logged, started.log.constData());
        QVERIFY2(started.stillRunning, started.log.constData());
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestProgramEndlessSim)
#include "tst_program_endless_sim.moc"
