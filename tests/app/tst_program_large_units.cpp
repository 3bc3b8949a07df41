// The real program started as the shell starts it for a simulated-unit file that describes more
// than a unit can: one menu listing one control a hundred thousand times (JSON), a text-form file
// at the reader's bound of short blocks all naming one control, and a file at the most a unit
// can describe (every menu number, each as full as one menu header carries, every control a
// pull-down of 255 items). The panel is built, the log says what was left out, and the peak
// memory stays within a start with a bundled file plus twice the file's size plus 32 MiB.
#include "support/CannotRun.h"
#include "support/ProcStatus.h"
#include "support/ProgramRuns.h"
#include "support/ProgramWithFile.h"
#include "support/Sanitizers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace GlintarTest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kMostEntries = 58; // the entries one menu header of a unit carries

// The program with file as its one document, until its main window and logLine (at most 60 s).
ProgramStart startWith(const QString &file, const QByteArray &logLine, qint64 memoryCap)
{
    return startWithFile(QStringLiteral(GLINTAR_PROGRAM), file, logLine, memoryCap, 60000);
}

QByteArray controlJson(int number, int items)
{
    QByteArray list;
    for (int i = 0; i < items; ++i)
        list += (i ? ",\"" : "\"") + QByteArray::number(i) + " item of a long value list\"";
    return "{\"decimalPlaces\":0,\"enabled\":true,\"modifiable\":true,\"name\":\"Control " +
           QByteArray::number(number) + "\",\"number\":" + QByteArray::number(number) +
           ",\"pui\":3,\"string\":\"\",\"tui\":0,\"type\":0,\"unitName\":\"\",\"valueCurrent\":0,"
           "\"valueDefault\":0,\"valueList\":[" +
           list + "],\"valueMax\":" + QByteArray::number(items - 1) + ",\"valueMin\":0}";
}

QByteArray jsonUnit(const QList<QList<int>> &menus, int controls, int items)
{
    QByteArray out = "{\"format\":1,\"modelNumber\":\"GL 9\",\"modelName\":\"Large\",\"name\":\"Large\","
                     "\"swVersion\":\"1\",\"hwVersion\":\"1\",\"serialNumber\":\"1\",\"menu\":[";
    for (qsizetype m = 0; m < menus.size(); ++m) {
        out += (m ? ",{\"name\":\"Menu " : "{\"name\":\"Menu ") + QByteArray::number(m) +
               "\",\"controlNumber\":[";
        for (qsizetype e = 0; e < menus[m].size(); ++e)
            out += (e ? "," : "") + QByteArray::number(menus[m][e]);
        out += "]}";
    }
    out += "],\"control\":[";
    for (int n = 0; n < controls; ++n)
        out += (n ? "," : "") + controlJson(n, items);
    return out + "]}";
}

// One menu of as many short blocks of control 7 as fit in size bytes.
QByteArray textFormOfOneControl(qint64 size)
{
    const QByteArray block = "7\n0\n\n\n\n0\n1\n0\n2\n0\n0\n\n0\n\n";
    const qint64 blocks = (size - 64) / block.size();
    QByteArray out = "x\nGL 9\nLarge\nLarge\n1\n\n\n1\nMenu\n" + QByteArray::number(blocks) + '\n';
    out.reserve(size);
    for (qint64 i = 0; i < blocks; ++i)
        out += block;
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

class TestProgramLargeUnits : public QObject {
    Q_OBJECT
    qint64 mUsualPeak = 0;

private slots:
    void initTestCase()
    {
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GLINTAR_CANNOT_RUN("xdotool is not installed (scripts/install-deps --test)");
        QTemporaryDir dir;
        const QString bundled = dir.filePath(QStringLiteral("Demo Scaler.sim"));
        QVERIFY(QFile::copy(QStringLiteral(GLINTAR_TEST_SIMFILES "/Demo Scaler.sim"), bundled));
        const ProgramStart usual = startWith(bundled, {}, qint64(4) << 30);
        QVERIFY2(usual.windowShown, usual.log.constData());
        mUsualPeak = usual.peakMemory;
        QVERIFY(mUsualPeak > 0);
    }

    void buildsWithinWhatAUnitDescribes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("cut");

        QTest::newRow("json, one control listed 100000 times")
            << QStringLiteral("Long.sim") << jsonUnit({QList<int>(100000, 0)}, 1, 4)
            << QByteArray("99942 menu entries left out");
        QTest::newRow("text form at its bound, one control in short blocks")
            << QStringLiteral("Blocks.sim") << textFormOfOneControl(16 * kMiB - 1024)
            << QByteArray("entries left out, past the 58 a unit lists in one menu");
        // 256 menus of 58 entries over controls 0-200, each control a pull-down of 255 items;
        // the first menu lists control 0 twice, which the build tells.
        QList<QList<int>> menus;
        for (int m = 0; m < 256; ++m) {
            QList<int> entries;
            for (int e = 0; e < kMostEntries; ++e)
                entries << (m * kMostEntries + e) % 201;
            menus << entries;
        }
        menus[0][1] = 0;
        QTest::newRow("the most a unit describes") << QStringLiteral("Most.sim") << jsonUnit(menus, 201, 255)
                                                   << QByteArray("listed again in their menu");
    }
    void buildsWithinWhatAUnitDescribes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, cut);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        QVERIFY(writeFile(file, bytes));

        const qint64 allowed = mUsualPeak + 2 * bytes.size() + 32 * kMiB;
        // A sanitizer build keeps freed memory resident a while: its figure bounds nothing there,
        // and only a runaway stops it.
        const qint64 cap = allowed + GlintarTest::kHeldFreedBytes;
        // The build tells what it left out once the shown page is made.
        const ProgramStart started = startWith(file, "_ERR: BuildInterface() ", cap);
        const QString figures = QStringLiteral("%1 MiB peak for a %2 KiB file, %3 MiB usual, %4 MiB allowed")
                                    .arg(double(started.peakMemory) / kMiB, 0, 'f', 1)
                                    .arg(bytes.size() / 1024)
                                    .arg(double(mUsualPeak) / kMiB, 0, 'f', 1)
                                    .arg(double(allowed) / kMiB, 0, 'f', 1);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(started.peakMemory <= (GlintarTest::kMemoryFiguresHold ? allowed : cap),
                 qPrintable(figures));
        QVERIFY2(started.windowShown, started.log.constData());
        QVERIFY2(started.logged, started.log.constData());
        QVERIFY2(started.log.contains(cut), started.log.constData());
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestProgramLargeUnits)
#include "tst_program_large_units.moc"
