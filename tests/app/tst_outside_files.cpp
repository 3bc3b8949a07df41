// Every reader of a file from outside against the files that never end or never answer: a
// simulated unit, a menu cache, a settings file, a software file, the menu-icon map and the
// preferences file, each handed a link to /dev/zero, a FIFO with no writer, a FIFO fed without
// end and a file that grows past the reader's bound. Each gives its own clear line within a
// second, the program goes on, and its memory stays within the reader's bound. Each load runs
// in a watched child: one that waits or reads without end is killed and fails the row. Files
// within the bound, of blank lines or of many small values, cost no more than twice the bound
// plus 32 MiB whatever their lines hold.
#include "core/PrefManager.h"
#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"
#include "device/files/SettingsFile.h"
#include "firmware/ProgramFirmware.h"
#include "panel/MenuIcons.h"
#include "support/FirmwareDoubles.h"
#include "support/HostileFiles.h"
#include "support/Sanitizers.h"
#include "support/ScriptedDialogs.h"
#include "support/StateFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace GlintarTest;
using StateTest::StateFixture;

namespace {

enum class Reader { SimulatedUnit, MenuCache, SettingsFile, SoftwareFile, MenuIconMap, Preferences };

struct ReaderCase {
    Reader reader;
    const char *name;
    const char *fileName;
    qint64 bound; // the reader's own: how large a file of its kind may be
};

constexpr qint64 kMiB = 1024 * 1024;
const ReaderCase kReaders[] = {
    {Reader::SimulatedUnit, "simulated unit", "Unit.sim", 16 * kMiB},
    {Reader::MenuCache, "menu cache", "cache.json", 16 * kMiB},
    {Reader::SettingsFile, "settings file", "unit.glm", 4 * kMiB},
    {Reader::SoftwareFile, "software file", "update.gls", 16 * kMiB},
    {Reader::MenuIconMap, "menu-icon map", "menuNameIconMap.json", 1 * kMiB},
    {Reader::Preferences, "preferences", "glintar-test-preferences", 4 * kMiB},
};

// The folder in dir that holds the reader's file: the preferences and the icon map are found in
// folders of their own, the others are named.
QString readerFolder(const QTemporaryDir &dir, Reader reader)
{
    if (reader == Reader::Preferences)
        return dir.filePath(QStringLiteral("config"));
    if (reader == Reader::MenuIconMap)
        return dir.filePath(QStringLiteral("resources"));
    return dir.path();
}

// One reader's file in a temporary folder and what reads it: a unit (one ready for a settings
// load, before the file appears, or a bare one), the dialogs that answer it, and the software
// file's check. The fixture captures the log.
struct ReaderRig {
    const ReaderCase &reader;
    QTemporaryDir dir;
    QString folder = readerFolder(dir, reader.reader);
    QString path = QDir(folder).filePath(QString::fromLatin1(reader.fileName));
    StateFixture f;
    ScriptedDialogs dialogs{f.services()};
    std::shared_ptr<Glintar> unit;
    std::shared_ptr<FirmwareTest::AnsweringAsk> ask = std::make_shared<FirmwareTest::AnsweringAsk>();
    std::unique_ptr<ProgramFirmware> firmware;

    explicit ReaderRig(const ReaderCase &which) : reader(which) {}

    // Makes the folders, the unit and the check; false when one of them cannot be had.
    [[nodiscard]] bool prepare()
    {
        if (!dir.isValid() || !QDir().mkpath(folder))
            return false;
        f.host.cache = dir.filePath(QStringLiteral("cache"));
        if (reader.reader == Reader::SettingsFile) {
            unit = f.plugIn(GlintarTest::sampleUnit());
            if (!unit || StateFixture::stepUntilState(*unit, CommState::Refresh) <= 0)
                return false;
            dialogs.openPath = path;
        } else {
            unit = f.bareUnit();
        }
        ProgramFirmwareEnvironment firmwareEnv;
        firmwareEnv.ask = ask;
        firmwareEnv.tempFolder = dir.filePath(QStringLiteral("private"));
        if (!QDir().mkpath(firmwareEnv.tempFolder))
            return false;
        firmware = std::make_unique<ProgramFirmware>(std::move(firmwareEnv));
        firmware->softwareFile = path;
        return true;
    }
};

// Runs the reader of rig's kind on its file, as a user's load does.
void load(ReaderRig &rig)
{
    const QString &path = rig.path;
    switch (rig.reader.reader) {
    case Reader::SimulatedUnit:
        (void)rig.unit->files().SimulatorLoad(path, false);
        break;
    case Reader::MenuCache:
        (void)rig.unit->files().MenuCacheRead(path, false);
        break;
    case Reader::SettingsFile:
        rig.unit->files().SettingsLoad();
        break;
    case Reader::SoftwareFile:
        (void)rig.firmware->ParseSoftwareFile();
        break;
    case Reader::MenuIconMap:
        MenuIcons::InitFrom(rig.folder);
        break;
    case Reader::Preferences:
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(rig.folder));
        PrefManager::InitPrefs(QString::fromLatin1(rig.reader.fileName));
        (void)PrefManager::GetPref(QStringLiteral("anything"));
        break;
    }
}

// Runs the reader on its file in a watched child: within 20 s, or as much longer as a sanitizer
// build's code is slower, and within twice the file's bound plus 32 MiB of memory. The
// watchdog's cap leaves room for what such a build keeps of freed memory.
void loadWithinTheBound(ReaderRig &rig)
{
    const qint64 bound = rig.reader.bound;
    const int limitMs = 20000 * GlintarTest::kSlowdown;
    const qint64 capBytes = 4 * bound + 64 * kMiB + GlintarTest::kHeldFreedBytes;
    const WatchedChild::Outcome outcome = WatchedChild::run(limitMs, capBytes, [&] {
        load(rig);
        return 0;
    });
    QVERIFY2(!outcome.timedOut, "the load took longer than 20 s (in an optimised build)");
    QVERIFY2(!outcome.overMemory, "the load took far more memory than its bound");
    QCOMPARE(outcome.exitCode, 0);
    if (GlintarTest::kMemoryFiguresHold)
        QVERIFY2(outcome.memoryGrowth <= 2 * bound + 32 * kMiB,
                 qPrintable(QString::number(outcome.memoryGrowth / kMiB) + QStringLiteral(" MiB")));
    else
        qInfo("growth not compared: the address sanitizer keeps freed memory resident");
}

// The identity lines a settings file for the rig's unit begins with, so that its lines reach
// the loader.
QByteArray settingsHead(const ReaderRig &rig)
{
    return QByteArray(SettingsFile::kHeaderStart) + " Control, Version: 3.2.2 (v873)\r\n" +
           rig.unit->identity().name.toUtf8() + "\r\n" + rig.unit->identity().modelNumber.toUtf8() + "\r\n" +
           rig.unit->identity().swVersion.toUtf8() + "\r\n";
}

// Files of a reader's kind, within its bound, made of many small values of one shape.
enum class Filling {
    ControlBlocks, // the text form: one menu of short control blocks
    Numbers,       // JSON: one array of small numbers
    Members,       // JSON: one object of small members, each of its own name
    Nesting,       // JSON: arrays in arrays
    ControlLines,  // a settings file of lines that each set a control
};

// head, then pieces while they fit, then tail: at most bound bytes.
QByteArray filled(qint64 bound, const QByteArray &head, const std::function<QByteArray(qint64)> &piece,
                  const QByteArray &tail = {})
{
    QByteArray out = head;
    out.reserve(bound);
    for (qint64 i = 0;; ++i) {
        const QByteArray next = piece(i);
        if (out.size() + next.size() + tail.size() > bound)
            break;
        out += next;
    }
    return out + tail;
}

QByteArray filledWith(Filling filling, const ReaderRig &rig)
{
    const qint64 bound = rig.reader.bound;
    switch (filling) {
    case Filling::ControlBlocks:
        return filled(bound, "x\nM\nModel\nName\n1.0\n\n\n1\nMenu\n100000000\n",
                      [](qint64) { return QByteArray("7\n0\n\n\n\n0\n0\n0\n4\n0\n0\n\n0\n\n"); });
    case Filling::Numbers:
        return filled(
            bound, "{\"format\":1,\"x\":[", [](qint64) { return QByteArray("0,"); }, "0]}");
    case Filling::Members:
        return filled(
            bound, "{\"format\":1", [](qint64 i) { return ",\"" + QByteArray::number(i, 36) + "\":0"; }, "}");
    case Filling::Nesting:
        return filled(bound, "{\"x\":", [](qint64) { return QByteArray("["); });
    case Filling::ControlLines: {
        int number = 0;
        while (number < 255 && !rig.unit->GLControls()[std::size_t(number)])
            ++number;
        const QByteArray line = QByteArray::number(number) + ",1\r\n";
        return filled(bound, settingsHead(rig), [&line](qint64) { return line; });
    }
    }
    return {};
}

bool anyEndsWith(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(text); });
}

} // namespace

Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Filling)

class TestOutsideFiles : public QObject {
    Q_OBJECT
private slots:
    void everyReaderRefusesEndlessFiles_data()
    {
        QTest::addColumn<int>("readerIndex");
        QTest::addColumn<HostileShape>("shape");
        for (int r = 0; r < int(std::size(kReaders)); ++r)
            for (const HostileShape shape : kEveryHostileShape)
                QTest::addRow("%s, %s", kReaders[r].name, shapeName(shape)) << r << shape;
    }
    void everyReaderRefusesEndlessFiles()
    {
        QFETCH(int, readerIndex);
        QFETCH(HostileShape, shape);
        const ReaderCase &reader = kReaders[readerIndex];
        const bool tooLarge = shape == HostileShape::GrowingFile;
        const QString why =
            tooLarge ? QStringLiteral("file too large") : QStringLiteral("not a regular file");

        ReaderRig rig(reader);
        QVERIFY(rig.prepare());
        StateFixture &f = rig.f;
        const QString &path = rig.path;

        const HostileFile file(shape, path);
        QVERIFY(file.ok());
        QVERIFY(file.grownPast(reader.bound));

        const WatchedChild::Outcome outcome = WatchedChild::run(5000, 4 * reader.bound + 64 * kMiB, [&] {
            f.log.clear();
            bool refused = false;
            QString line;
            QString reason;
            switch (reader.reader) {
            case Reader::SimulatedUnit:
                refused = !rig.unit->files().SimulatorLoad(path, false, &reason) && reason == why;
                line = QStringLiteral("_ERR: Sim file: ") + QFileInfo(path).absoluteFilePath() +
                       QStringLiteral(" failed to load.");
                break;
            case Reader::MenuCache:
                refused = !rig.unit->files().MenuCacheRead(path, false) && rig.unit->GLMenus().isEmpty();
                line = QStringLiteral("_ERR: Sim file: ") + QFileInfo(path).absoluteFilePath() +
                       QStringLiteral(" failed to load.");
                break;
            case Reader::SettingsFile:
                rig.unit->files().SettingsLoad();
                refused = !rig.dialogs.shown.isEmpty() &&
                          rig.dialogs.shown.last().kind == QStringLiteral("warn") &&
                          rig.dialogs.shown.last().text ==
                              QStringLiteral("The file \"unit.glm\" could not be read.");
                line =
                    QStringLiteral("_ERR: Could not read settings file ") + path + QStringLiteral(": ") + why;
                break;
            case Reader::SoftwareFile: {
                // A file past the size bound is too large for the program, and says so.
                const QString told = tooLarge ? QStringLiteral(" is too large for Glintar Control: it holds "
                                                               "more than 16,777,216 bytes.")
                                              : QStringLiteral(" could not be read.");
                refused = !rig.firmware->ParseSoftwareFile() &&
                          rig.ask->messages.contains(QStringLiteral("The software file update.gls") + told);
                line = QStringLiteral("File: update.gls") + told;
                break;
            }
            case Reader::MenuIconMap:
                MenuIcons::InitFrom(rig.folder);
                refused = MenuIcons::GetProperName(QStringLiteral("X")) == QStringLiteral("X");
                line = QStringLiteral("_ERR: MenuIcons.Init(): menuNameIconMap.json ") +
                       (tooLarge ? QStringLiteral("is too large") : QStringLiteral("is not a regular file"));
                break;
            case Reader::Preferences:
                qputenv("XDG_CONFIG_HOME", QFile::encodeName(rig.folder));
                PrefManager::InitPrefs(QString::fromLatin1(reader.fileName));
                refused = PrefManager::GetPref(QStringLiteral("anything")) == QStringLiteral("null");
                line = QStringLiteral("Failed to read pref file.");
                break;
            }
            const bool logged = anyEndsWith(f.log, line);
            if (!refused || !logged)
                std::fprintf(stderr, "refused: %d, reason \"%s\"; expected \"%s\" in:\n  %s\n", int(refused),
                             qPrintable(reason), qPrintable(line),
                             qPrintable(f.log.join(QStringLiteral("\n  "))));
            return refused && logged ? 0 : 1;
        });
        QVERIFY2(!outcome.timedOut, "the load waited on the file");
        QVERIFY2(!outcome.overMemory, "the load read on past its bound");
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.elapsedMs < 1000,
                 qPrintable(QString::number(outcome.elapsedMs) + QStringLiteral(" ms")));
        QVERIFY2(outcome.memoryGrowth <= 2 * reader.bound + 32 * kMiB,
                 qPrintable(QString::number(outcome.memoryGrowth / kMiB) + QStringLiteral(" MiB")));
    }

    // A file within its bound made of nothing but line ends: millions of empty lines. Reading it
    // costs what its text costs, never a structure per line. The settings file carries the unit's
    // own identity lines first, so that its lines reach the loader too.
    void blankLinesStayWithinTheBound_data()
    {
        QTest::addColumn<int>("readerIndex");
        for (int r = 0; r < int(std::size(kReaders)); ++r)
            QTest::addRow("%s", kReaders[r].name) << r;
    }
    void blankLinesStayWithinTheBound()
    {
        QFETCH(int, readerIndex);
        const ReaderCase &reader = kReaders[readerIndex];
        ReaderRig rig(reader);
        QVERIFY(rig.prepare());
        rig.dialogs.answerYes = true; // a differing software version is loaded all the same
        QByteArray head;
        if (reader.reader == Reader::SettingsFile)
            head = settingsHead(rig);
        {
            QFile file(rig.path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(head + QByteArray(reader.bound - head.size(), '\n')) == reader.bound);
        }
        loadWithinTheBound(rig);
    }

    // Files within their bound made of many small values, each something the reader builds from:
    // what it builds is bounded, not only the bytes it reads.
    void smallValuesStayWithinTheBound_data()
    {
        QTest::addColumn<int>("readerIndex");
        QTest::addColumn<Filling>("filling");
        const auto row = [](Reader reader, const char *shape, Filling filling) {
            const int r = int(std::find_if(std::begin(kReaders), std::end(kReaders),
                                           [reader](const ReaderCase &c) { return c.reader == reader; }) -
                              std::begin(kReaders));
            QTest::addRow("%s, %s", kReaders[r].name, shape) << r << filling;
        };
        row(Reader::SimulatedUnit, "text form of control blocks", Filling::ControlBlocks);
        row(Reader::SimulatedUnit, "JSON of small numbers", Filling::Numbers);
        row(Reader::MenuCache, "small numbers", Filling::Numbers);
        row(Reader::MenuCache, "small members", Filling::Members);
        row(Reader::MenuCache, "nested arrays", Filling::Nesting);
        row(Reader::SettingsFile, "lines that set a control", Filling::ControlLines);
    }
    void smallValuesStayWithinTheBound()
    {
        QFETCH(int, readerIndex);
        QFETCH(Filling, filling);
        ReaderRig rig(kReaders[readerIndex]);
        QVERIFY(rig.prepare());
        {
            QFile file(rig.path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray content = filledWith(filling, rig);
            QVERIFY(content.size() > rig.reader.bound - 64);
            QVERIFY(file.write(content) == content.size());
        }
        loadWithinTheBound(rig);
    }
};

QTEST_MAIN(TestOutsideFiles)
#include "tst_outside_files.moc"
