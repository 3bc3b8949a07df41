// The real program started as the shell starts it for a simulated-unit file, on a fresh account
// and an X server of its own, where the file never ends or never answers: a link to /dev/zero,
// a FIFO with no writer, a FIFO fed without end, a file that grows past any unit file. The
// main window appears, the log says why the file was refused, the program runs on, and its
// memory stays near what a start with a small unit file takes.
#include "support/CannotRun.h"
#include "support/HostileFiles.h"
#include "support/ProcStatus.h"
#include "support/ProgramRuns.h"
#include "support/ProgramWithFile.h"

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

// The program with file as its one document, until its main window and logLine (at most 20 s).
ProgramStart startWith(const QString &file, const QByteArray &logLine, qint64 memoryCap)
{
    return startWithFile(QStringLiteral(GLINTAR_PROGRAM), file, logLine, memoryCap, 20000);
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
        const ProgramStart usual = startWith(small, {}, qint64(4) << 30);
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
        const ProgramStart started = startWith(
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
