// The software file: the verdicts of the check with their log lines and boxes, every rejection
// of a broken file (no read runs past the end of the file), the whole result of a check for small
// files of every shape, a check that opens the file once, the firmware section, the module image
// written with CR LF, and the three line-end conventions.

#include "core/VorloCore.h"
#include "firmware/FirmwareTemp.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/SoftwareFileReaders.h"
#include "firmware/SoftwareLineStream.h"
#include "support/CannotRun.h"
#include "support/FirmwareDoubles.h"
#include "support/HostileFiles.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using FirmwareTest::AnsweringAsk;

namespace {

// A script of six steps, of which "pause 5" alone has an argument. The tests that count steps
// expect 6 from it, so a line added here changes those numbers too.
const QByteArray kScript = "gokernel\npause 5\nerase\nhexdump\nreset\nendscript\n";
// Three lines stand between "start hex" and "end", so a good read gives three entries in HexLines
// and a HexLastIndex of 2. The default of Sections::hex repeats these three lines and has to
// change with them.
const QByteArray kHex =
    "start hex\nS00600004844521B\nS1130000285F245F2212226A000424290008237C2A\nS9030000FC\nend\n";
// A header whose JSON names version 2.2, then an image of two lines. Appended after kHex, it makes
// a file with every section, which a unit with the module accepts if its block also says
// WrenletSupport.
const QByteArray kModule = "startWrenletHeader\n{\"version\": \"2.2\"}\nendWrenletHeader\n"
                           "startWrenletHex\nS0030000FC\nS9030000FC\nendWrenletHex\n";

// The helper adds "vstart" and "end" itself, so block holds the lines between them, each with its
// own line end. Passing an empty rest gives a file that stops after the block, with no firmware
// section.
QByteArray file(const QByteArray &script, const QByteArray &block, const QByteArray &rest = kHex)
{
    return script + "vstart\n" + block + "end\n" + rest;
}

// Members are destroyed in reverse order: firmware goes first, and the folder it works in goes
// last. The log stands before the capture that is built on it, so it also outlives it.
struct Fixture {
    QTemporaryDir dir;
    // Shared with the environment handed to ProgramFirmware, so the test can still read the
    // messages after that environment has been moved away.
    std::shared_ptr<AnsweringAsk> ask = std::make_shared<AnsweringAsk>();
    QStringList log;
    GlintarTest::LogCapture capture{log};
    std::unique_ptr<ProgramFirmware> firmware;
    // Numbers the folders of choose(): the first file goes into "1", the next into "2", so two
    // choices of the same name have different paths.
    int chosen = 0;

    Fixture()
    {
        // The environment is filled completely before it is moved into ProgramFirmware; env must
        // not be read after that. The module image is expected in tempFolder, which
        // moduleImageWrittenWithCrLf checks.
        ProgramFirmwareEnvironment env;
        env.ask = ask;
        env.tempFolder = dir.filePath(QStringLiteral("private"));
        QDir().mkpath(env.tempFolder);
        firmware = std::make_unique<ProgramFirmware>(std::move(env));
    }
    // Writes the file as name, in a folder of its own, and makes it the chosen software file: a
    // new choice, whose bytes no reader has read yet.
    void choose(const QByteArray &bytes, const QString &name = QStringLiteral("update.gls"))
    {
        // The file name stays the same from one choice to the next because the expected boxes and
        // log lines contain it. The folder is what makes the path new.
        const QString folder = dir.filePath(QString::number(++chosen));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        // A short write counts as a failure too, since a cut file would turn into a misleading
        // verdict. The bytes may sit in the buffer of f until it is closed on return, so nothing
        // may read the path before choose() has ended.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        firmware->softwareFile = path;
    }
    // Compares the end of each line, so whatever stands before the text does not matter. It says
    // that such a line exists, not that it is the last one or the sole one; wholeResult compares
    // the complete log.
    [[nodiscard]] bool logged(const QString &text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString &l) { return l.endsWith(text); });
    }
};

} // namespace

class TestSoftwareFile : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void readersAlone_data();
    void readersAlone();
    void wholeResult_data();
    void wholeResult();
    void readOnce();
    void scriptSteps();
    void lineEnds_data();
    void lineEnds();
    void hexSection();
    void moduleImage_data();
    void moduleImage();
    void moduleImageWrittenWithCrLf();
    void readersAtEndOfFile();
    void sizeBound();
    void pastABound_data();
    void pastABound();
    void largeFilesStayWithinTheBound_data();
    void largeFilesStayWithinTheBound();
    void privateFolder();
};

// Each row changes one thing in an otherwise usable file, or combines two to show which verdict
// wins. The string in the last column selects the branch of verdicts() that checks the box and the
// log line.
void TestSoftwareFile::verdicts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hw");
    QTest::addColumn<bool>("wrenlet");
    // "ok", "damaged", "incompatible" or "format".
    QTest::addColumn<QString>("verdict");

    const QByteArray block = "HW 12\nWrenletSupport\n";
    QTest::newRow("usable") << file(kScript, block) << "12" << false << "ok";
    QTest::newRow("usable with module image") << file(kScript, block, kHex + kModule) << "12" << true << "ok";
    // The version is searched for as plain text within the block, not compared with a whole line
    // or word: "2" is found in "only 12".
    QTest::newRow("hw version found inside a longer one")
        << file(kScript, "only 12\n") << "2" << false << "ok";
    QTest::newRow("keywords in capitals")
        << QByteArray("GOKERNEL\nERASE\nENDSCRIPT\nVSTART\nhw 12\nEND\nSTART HEX\nS0\nS9\nEND\n") << "12"
        << false << "ok";
    // Keywords must match the whole line. With the blank, "endscript " splits into the command
    // "endscript" and an empty argument, and the script goes on through "hexdump" to the real last
    // line.
    QTest::newRow("endscript with a trailing blank is a step")
        << file("erase\nendscript \nhexdump\nendscript\n", block) << "12" << false << "ok";
    // The line is split at its first blank, so " erase" gives an empty command with the argument
    // "erase". That is accepted as a step.
    QTest::newRow("leading blank gives an empty command")
        << file(" erase\nendscript\n", block) << "12" << false << "ok";
    QTest::newRow("module unit ignores the line without module")
        << file(kScript, "12\n") << "12" << false << "ok";

    QTest::newRow("empty line in the script")
        << file("erase\n\nendscript\n", block) << "12" << false << "damaged";
    // Split at each blank, "pause  5" has three parts: "pause", an empty one and "5". A step has
    // at most two.
    QTest::newRow("two blanks") << file("pause  5\nendscript\n", block) << "12" << false << "damaged";
    QTest::newRow("second argument") << file("pause 5 6\nendscript\n", block) << "12" << false << "damaged";
    // A script needs at least one step before its closing one, so one that consists of "endscript"
    // alone is refused although the line itself is valid.
    QTest::newRow("endscript alone") << file("endscript\n", block) << "12" << false << "damaged";
    // The "x" takes the place where "vstart" belongs. The real "vstart" then falls into the block
    // together with "12", so the hardware version is still found and the verdict stays "damaged"
    // instead of "incompatible".
    QTest::newRow("line before vstart")
        << QByteArray(kScript + "x\nvstart\n12\nend\n" + kHex) << "12" << false << "damaged";
    QTest::newRow("file ends in the script") << QByteArray("erase\npause 5\n") << "12" << false << "damaged";
    // The version "12" has been seen, but the block has no "end". A block that is not closed
    // counts as damage.
    QTest::newRow("file ends in the block")
        << QByteArray(kScript + "vstart\n12\n") << "12" << false << "damaged";
    QTest::newRow("empty file") << QByteArray() << "12" << false << "damaged";

    QTest::newRow("hw version not listed") << file(kScript, "HW 3\n") << "12" << false << "incompatible";
    // An empty text is contained in every text, so a bare search would accept any block. A unit
    // whose version is empty has to be refused explicitly.
    QTest::newRow("empty hw version") << file(kScript, block) << "" << false << "incompatible";
    QTest::newRow("module unit without module support")
        << file(kScript, "12\n") << "12" << true << "incompatible";
    // The script has one step and the block lists another version. Incompatibility is reported
    // ahead of damage, and the user gets one box, not two.
    QTest::newRow("damaged and incompatible")
        << file("endscript\n", "3\n") << "12" << false << "incompatible";

    QTest::newRow("no hex section") << file(kScript, block, "") << "12" << false << "format";
    // One line is too few for a firmware section, even when the section is closed properly; two
    // are the least that is accepted.
    QTest::newRow("hex section of one line")
        << file(kScript, block, "start hex\nS9030000FC\nend\n") << "12" << false << "format";
    QTest::newRow("hex section not closed")
        << file(kScript, block, "start hex\nS0\nS9\n") << "12" << false << "format";
    // The limit is 58 characters, and 59 is the first length refused. The accepted side of the
    // limit is a row of wholeResult.
    QTest::newRow("hex line over 58 characters")
        << file(kScript, block, "start hex\nS0\n" + QByteArray(59, '1') + "\nend\n") << "12" << false
        << "format";
    QTest::newRow("module header no JSON")
        << file(kScript, block,
                kHex + "startWrenletHeader\n{version\nendWrenletHeader\nstartWrenletHex\nS0\n"
                       "endWrenletHex\n")
        << "12" << true << "format";
    // The header is valid JSON here, but it has "v" where "version" is needed, and that alone
    // refuses the file.
    QTest::newRow("module header without version")
        << file(kScript, block,
                kHex + "startWrenletHeader\n{\"v\": 1}\nendWrenletHeader\nstartWrenletHex\nS0\n"
                       "endWrenletHex\n")
        << "12" << true << "format";
    QTest::newRow("module image empty")
        << file(kScript, block,
                kHex + "startWrenletHeader\n{\"version\": \"3\"}\nendWrenletHeader\n"
                       "startWrenletHex\nendWrenletHex\n")
        << "12" << true << "format";
    QTest::newRow("module image not closed")
        << file(kScript, block,
                kHex + "startWrenletHeader\n{\"version\": \"3\"}\nendWrenletHeader\n"
                       "startWrenletHex\nS0\n")
        << "12" << true << "format";
    // The image is looked for after the header, going forward. One that stands before the header
    // is not found, even though both sections are complete.
    QTest::newRow("module image before its header")
        << file(kScript, block,
                kHex + "startWrenletHex\nS0\nendWrenletHex\nstartWrenletHeader\n{\"version\": "
                       "\"3\"}\nendWrenletHeader\n")
        << "12" << true << "format";
}

void TestSoftwareFile::verdicts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hw);
    QFETCH(bool, wrenlet);
    QFETCH(QString, verdict);
    Fixture fx;
    // The unit's version and module flag are what the block is compared with, so they are set
    // before the check runs.
    fx.firmware->targetHWVersion = hw;
    fx.firmware->targetHasWrenlet = wrenlet;
    fx.choose(bytes);

    const bool accepted = fx.firmware->ParseSoftwareFile();
    QCOMPARE(accepted, verdict == QLatin1String("ok"));
    // A refused file must leave no steps behind that an update could run, while an accepted one
    // must leave some.
    QCOMPARE(fx.firmware->Script.isEmpty(), !accepted);
    if (verdict == QLatin1String("ok")) {
        QVERIFY(fx.ask->messages.isEmpty());
        QVERIFY(fx.logged(QStringLiteral("INFO: File: update.gls was parsed without errors.")));
        // The step keeps the spelling of the file, "ENDSCRIPT" in the row with capitals, so the
        // comparison lowers the case first.
        QCOMPARE(fx.firmware->Script.last().command.toLower(), QStringLiteral("endscript"));
    } else if (verdict == QLatin1String("damaged")) {
        // Comparing the whole list also proves that there was exactly one box. The messages are
        // fixed texts with the file name in them, not the path.
        QCOMPARE(fx.ask->messages,
                 QStringList{QStringLiteral(
                     "The programming script of the software file update.gls appears to be damaged.")});
        QVERIFY(fx.logged(QStringLiteral("_ERR: File: update.gls contained errors in its script.")));
    } else if (verdict == QLatin1String("incompatible")) {
        QCOMPARE(fx.ask->messages, QStringList{QStringLiteral(
                                       "The software file update.gls is incompatible with this Glintar.")});
        QVERIFY(fx.logged(
            QStringLiteral("_ERR: File: update.gls appears to be incompatible with this Glintar.")));
    } else {
        // What remains is the verdict "format". Its box and log line are the same for the firmware
        // section and the module sections and do not name the file.
        QCOMPARE(fx.ask->messages, QStringList{QStringLiteral("Software file incorrectly formatted.")});
        QVERIFY(fx.logged(QStringLiteral("_ERR: Software file incorrectly formatted.")));
    }
}

// The readers over bytes alone, with nothing logged or shown: the verdict in the design's numbers,
// which the boxes show only in two kinds, and what they found of the sections.
void TestSoftwareFile::readersAlone_data()
{
    using SoftwareFile::ModuleSections;
    using SoftwareFile::Verdict;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wrenlet");
    QTest::addColumn<int>("verdict");
    // The number of steps the reader kept, which for a broken script is what it had collected
    // before it stopped.
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("firmwareGood");
    QTest::addColumn<int>("module");

    const QByteArray block = "HW 12\nWrenletSupport\n";
    // Verdict, step count, firmware section and module state are separate results, so each row
    // states all four.
    QTest::newRow("usable") << file(kScript, block, kHex + kModule) << true << int(Verdict::Usable) << 6
                            << true << int(ModuleSections::Good);
    // Reading the script stops at the empty line, so "erase" is the one step kept. The firmware
    // section further down is still found and judged good.
    QTest::newRow("a line that is no step")
        << file("erase\n\nendscript\n", block) << false << int(Verdict::LineNotAStep) << 1 << true
        << int(ModuleSections::Absent);
    QTest::newRow("one step") << file("endscript\n", block) << false << int(Verdict::DamagedScript) << 1
                              << true << int(ModuleSections::Absent);
    // The steps are still in the result of the check although the file does not suit the unit.
    // ProgramFirmware leaves its own Script empty for such a file, as verdicts() shows.
    QTest::newRow("hardware not listed")
        << file(kScript, "HW 3\n") << false << int(Verdict::HardwareNotListed) << 6 << true
        << int(ModuleSections::Absent);
    QTest::newRow("no module support") << file(kScript, "HW 12\n") << true << int(Verdict::NoModuleSupport)
                                       << 6 << true << int(ModuleSections::Absent);
    // With a bound of 4,096, this writes 4,096 pauses and then "endscript", which would be step
    // 4,097. The reader keeps 4,096 steps and the script counts as damaged because its last step
    // did not fit.
    QTest::newRow("more steps than a script holds")
        << file(QByteArray("pause 5\n").repeated(SoftwareFile::ScriptReader::kMaxSteps) + "endscript\n",
                block)
        << false << int(Verdict::DamagedScript) << int(SoftwareFile::ScriptReader::kMaxSteps) << true
        << int(ModuleSections::Absent);
    // One pause fewer: 4,095 pauses and "endscript" make exactly 4,096 steps, which is still
    // usable. The closing line counts towards the bound.
    QTest::newRow("a script at its bound")
        << file(QByteArray("pause 5\n").repeated(SoftwareFile::ScriptReader::kMaxSteps - 1) + "endscript\n",
                block)
        << false << int(Verdict::Usable) << int(SoftwareFile::ScriptReader::kMaxSteps) << true
        << int(ModuleSections::Absent);
    // The verdict covers the script and the block, so it stays Usable while the module state is
    // NoImage. ParseSoftwareFile combines both and refuses a file like this one.
    QTest::newRow("module image missing")
        << file(kScript, block, kHex + "startWrenletHeader\n{\"version\": 1}\nendWrenletHeader\n") << true
        << int(Verdict::Usable) << 6 << true << int(ModuleSections::NoImage);
}

void TestSoftwareFile::readersAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wrenlet);
    QFETCH(int, verdict);
    QFETCH(int, steps);
    QFETCH(bool, firmwareGood);
    QFETCH(int, module);
    QStringList log;
    const GlintarTest::LogCapture capture(log);
    // Calls the reader on bytes in memory, without a ProgramFirmware. The hardware version is
    // fixed at "12", which is why the rows have no column for it.
    const SoftwareFile::Check found = SoftwareFile::check(bytes, QStringLiteral("12"), wrenlet);
    QCOMPARE(int(found.verdict), verdict);
    QCOMPARE(found.script.size(), steps);
    QCOMPARE(found.firmwareSectionGood, firmwareGood);
    QCOMPARE(int(found.module), module);
    // Reporting is left to the caller: even a refused file must not write a log line from here.
    QVERIFY(log.isEmpty());
}

namespace {

// Where a file is refused: nowhere, on its script or block, on its firmware section, or on its
// module sections.
enum class Refused { No, Script, Firmware, Module };

// What a check leaves behind besides its answer: every log line and box, in order, and whether
// it went on to the sections (which leaves HexLines empty and HexLastIndex 0).
struct Outcome {
    bool accepted = false;
    // Compared as a whole list, so one line too many or two in the wrong order fails the test.
    QStringList log;
    QStringList boxes;
    bool sectionsRead = false;
    // Decides which part of the second half of wholeResult() applies: after a refusal on the
    // script that half is skipped, otherwise the section readers are run and compared.
    Refused refused = Refused::No;
};

// The expected texts below contain this name written out, so both have to change together.
const QString kName = QStringLiteral("update.gls");

Outcome usable()
{
    return {true, {u"INFO: File: update.gls was parsed without errors."_s}, {}, true, Refused::No};
}
// A refusal on the script or the block comes before the sections are touched, so HexLines and
// HexLastIndex must keep their earlier values.
Outcome damaged()
{
    return {false,
            {u"_ERR: File: update.gls contained errors in its script."_s},
            {u"The programming script of the software file update.gls appears to be damaged."_s},
            false,
            Refused::Script};
}
Outcome incompatible()
{
    return {false,
            {u"_ERR: File: update.gls appears to be incompatible with this Glintar."_s},
            {u"The software file update.gls is incompatible with this Glintar."_s},
            false,
            Refused::Script};
}
// The check had reached the sections when it refused the file, so the lines of an earlier read are
// gone although the file is not accepted.
Outcome badSection()
{
    return {false,
            {u"_ERR: Software file incorrectly formatted."_s},
            {u"Software file incorrectly formatted."_s},
            true,
            Refused::Firmware};
}
// The log gets a first line that says what is wrong with the module, then the general one. The box
// shows the general text alone.
Outcome badHeader()
{
    return {false,
            {u"_ERR: Module header is no JSON object with a version."_s,
             u"_ERR: Software file incorrectly formatted."_s},
            {u"Software file incorrectly formatted."_s},
            true,
            Refused::Module};
}
Outcome badImage()
{
    return {false,
            {u"_ERR: Module image missing, empty or not closed."_s,
             u"_ERR: Software file incorrectly formatted."_s},
            {u"Software file incorrectly formatted."_s},
            true,
            Refused::Module};
}

// A step is written as command, bar, argument. The bar is there without an argument too, so
// "erase|" and "|erase" remain different.
const QStringList kSteps = {u"gokernel|"_s, u"pause|5"_s, u"erase|"_s,
                            u"hexdump|"_s,  u"reset|"_s,  u"endscript|"_s};

// What the update reads from an accepted file when its script gets there: the lines of the
// firmware section, and the module image as written out (a null array: none is written).
struct Sections {
    // The content of kHex, so rows that use kHex need not name the lines. A row with its own
    // firmware section has to replace them.
    QStringList hex = {u"S00600004844521B"_s, u"S1130000285F245F2212226A000424290008237C2A"_s,
                       u"S9030000FC"_s};
    QByteArray image{}; // initialised, so that a row may name the lines alone
};
// The image is written with CR LF whatever line ends the file has, so this one value serves for
// all three conventions of a row.
const QByteArray kModuleImage = "S0030000FC\r\nS9030000FC\r\n";
const QStringList kS0S9 = {u"S0"_s, u"S9"_s};

// AsWritten is for rows that mix line ends on purpose; converting their "\n" would change the very
// sequence they test.
enum class Ends { Each, AsWritten };

// One row per line-end convention (LF, CR LF, CR alone), or the bytes as written.
void addRow(const char *name, const QByteArray &bytes, const char *hw, bool wrenlet, const Outcome &outcome,
            const QStringList &steps = {}, const Sections &sections = {}, Ends ends = Ends::Each)
{
    // For AsWritten the list has one entry that replaces "\n" by "\n", which leaves the bytes as
    // they are and lets the loop serve both cases.
    const QList<std::pair<const char *, QByteArray>> conventions =
        ends == Ends::Each
            ? QList<std::pair<const char *, QByteArray>>{{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}}
            : QList<std::pair<const char *, QByteArray>>{{"as written", "\n"}};
    for (const auto &[endName, end] : conventions) {
        // Starts from the original bytes on each pass. Converting the result of the pass before
        // would find no "\n" left to replace after CR.
        QByteArray converted = bytes;
        converted.replace("\n", end);
        // The convention becomes part of the row name, as in "usable (CR LF)", so a failure tells
        // which one broke. A refused file expects no steps, whatever steps the caller passed.
        QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(name), QLatin1String(endName))))
            << converted << QString::fromUtf8(hw) << wrenlet << outcome.accepted
            << (outcome.accepted ? steps : QStringList{}) << outcome.log << outcome.boxes
            << outcome.sectionsRead << int(outcome.refused) << sections.hex << sections.image;
    }
}

} // namespace

// The whole result of a check, for small files of every shape: the answer, every step, every
// log line and box in order, and what is left of the firmware section. Then the update's own
// reading of the sections: an accepted file gives it the lines of the firmware section and the
// module image, and a file refused on a section is refused there too.
void TestSoftwareFile::wholeResult_data()
{
    QTest::addColumn<QByteArray>("bytes"); // a null array: no file at all
    QTest::addColumn<QString>("hw");
    QTest::addColumn<bool>("wrenlet");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("sectionsRead");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QStringList>("hexLines");
    QTest::addColumn<QByteArray>("image");

    const QByteArray block = "HW 12\nWrenletSupport\n";
    // Script and block of a usable file up to the "end" of the block. The rows append the sections
    // they want to test.
    const QByteArray head = kScript + "vstart\n" + block + "end\n";
    const QByteArray header = "startWrenletHeader\n{\"version\": \"2.2\"}\nendWrenletHeader\n";

    // Usable files.
    addRow("usable", head + kHex, "12", false, usable(), kSteps);
    addRow("usable with module image", head + kHex + kModule, "12", true, usable(), kSteps,
           {.image = kModuleImage});
    // The module sections are read from the file without asking whether the unit has the module,
    // so the image is expected here as well.
    addRow("module image on a unit without the module", head + kHex + kModule, "12", false, usable(), kSteps,
           {.image = kModuleImage});
    // Keywords are matched in any case, but the steps keep the spelling they have in the file. The
    // version is a bare number, which is accepted like a text.
    addRow("every keyword in mixed case",
           "GoKernel\nPAUSE 5\nEndScript\nVSTART\nhw 12\nwrenletsupport\nEnd\nSTART HEX\nS0\nS9\nEND\n"
           "STARTWRENLETHEADER\n{\"version\": 3}\nendwrenletheader\nStartWrenletHex\nS0\nENDWRENLETHEX\n",
           "12", true, usable(), {u"GoKernel|"_s, u"PAUSE|5"_s, u"EndScript|"_s}, {kS0S9, "S0\r\n"});
    // A trailing blank turns each keyword into an ordinary line: "endscript " and "vstart " become
    // steps, "end " stays in the block, "start hex " opens nothing. Within the real section "end "
    // is kept as its third line, blank included, until the exact "end" closes it.
    addRow("keywords with a blank are ordinary lines",
           "erase\nendscript \nvstart \nendscript\nvstart\nend \nHW 12\nend\nstart hex \nS0\nend\n"
           "start hex\nS0\nS9\nend \nend\n",
           "12", false, usable(), {u"erase|"_s, u"endscript|"_s, u"vstart|"_s, u"endscript|"_s},
           {.hex = {u"S0"_s, u"S9"_s, u"end "_s}});
    addRow("leading blank gives an empty command", " erase\nendscript\nvstart\n12\nend\n" + kHex, "12", false,
           usable(), {u"|erase"_s, u"endscript|"_s});
    addRow("hw version found inside a longer one", file(kScript, "only 12\n"), "2", false, usable(), kSteps);
    // The lines of the block are joined with a CR before the search, whatever the file's own line
    // ends. "rev 12" and "13 b" become "rev 12\r13 b", which contains the version "12\r13".
    addRow("hw version found across the joined lines", file(kScript, "rev 12\n13 b\n"), "12\r13", false,
           usable(), kSteps);
    // Both searches in the block ignore case and accept a match within a longer word: "rev a" is
    // found in "HW REV A", and the support mark between two x.
    addRow("hw version and module support in another case", file(kScript, "HW REV A\nxWRENLETSUPPORTx\n"),
           "rev a", true, usable(), kSteps);
    addRow("hex line of 58 characters", head + "start hex\nS0\n" + QByteArray(58, '1') + "\nend\n", "12",
           false, usable(), kSteps, {.hex = {u"S0"_s, QString(58, u'1')}});
    // The section of another name is passed over. The second "start hex" has one line and would
    // refuse the file if it were looked at.
    addRow("only the first firmware section counts",
           head + "start other\nS0\nend\n" + kHex + "start hex\nS0\nend\n", "12", false, usable(), kSteps);
    // The search for the section starts at the top of the file, so "start hex" serves as a step
    // and opens the section too. The lines then run through "endscript" and "vstart" to the "end"
    // that also closes the block, which gives five.
    addRow("firmware section found in the script", "start hex\nS0\nS9\nendscript\nvstart\n12\nend\n", "12",
           false, usable(), {u"start|hex"_s, u"S0|"_s, u"S9|"_s, u"endscript|"_s},
           {.hex = {u"S0"_s, u"S9"_s, u"endscript"_s, u"vstart"_s, u"12"_s}});
    // The header is looked for from the top as well and is found among the lines of the firmware
    // section, where its four lines also count as firmware lines. The JSON is spread over two
    // lines, and the line end between them is mere white space to the parser.
    addRow("module header found in the firmware section",
           kScript +
               "vstart\n12\nend\nstart hex\nstartWrenletHeader\n{\"version\":\n\"1\"}\nendWrenletHeader\n"
               "end\nstartWrenletHex\nS0\nendWrenletHex\n",
           "12", false, usable(), kSteps,
           {{u"startWrenletHeader"_s, u"{\"version\":"_s, u"\"1\"}"_s, u"endWrenletHeader"_s}, "S0\r\n"});
    // An empty line is still a line: the image has one entry and is written as a bare CR LF,
    // unlike an image without lines, which is refused.
    addRow("module image of one empty line", head + kHex + header + "startWrenletHex\n\nendWrenletHex\n",
           "12", true, usable(), kSteps, {.image = "\r\n"});
    // Whatever stands between the header and the image is skipped, also a "start hex", because the
    // firmware section was already found further up.
    addRow("module image after other lines",
           head + kHex + header + "x\nstart hex\nstartWrenletHex\nS0\nendWrenletHex\n", "12", true, usable(),
           kSteps, {.image = "S0\r\n"});
    // The second header is broken JSON and would refuse the file if it were read.
    addRow("second module header ignored",
           head + kHex + header +
               "startWrenletHex\nS0\nendWrenletHex\nstartWrenletHeader\n{\nendWrenletHeader\n",
           "12", true, usable(), kSteps, {.image = "S0\r\n"});
    // The end of the file closes the last line, so an "end" without a line end still closes the
    // section.
    addRow("last line without its line end", head + "start hex\nS0\nS9\nend", "12", false, usable(), kSteps,
           {.hex = kS0S9});
    // CR LF is one line end, but "\r\r" and "\n\r" are two each and leave an empty line between
    // them. One falls into the block and one between the block and the section, and neither place
    // minds an empty line.
    addRow("mixed line ends", "erase\r\nendscript\rvstart\n12\r\rend\n\rstart hex\r\nS0\rS9\nend\r\n", "12",
           false, usable(), {u"erase|"_s, u"endscript|"_s}, {.hex = kS0S9}, Ends::AsWritten);
    // A letter whose case folds to an ASCII one ("\u017f", a long s, folds to s).
    addRow("keyword with a letter folding to ASCII",
           "erase\nend\xC5\xBF"
           "cript\nv\xC5\xBF"
           "tart\n12\nend\n\xC5\xBF"
           "tart hex\nS0\nS9\nend\n",
           "12", false, usable(), {u"erase|"_s, u"end\u017fcript|"_s}, {.hex = kS0S9});
    // The bytes are decoded as UTF-8 before lines are split and compared, so both the step and the
    // hardware version can hold letters outside ASCII.
    addRow("non-ASCII text in script and block",
           "\xC3\xA9rase \xE2\x82\xAC\nendscript\nvstart\n\xC3\xA9 12\nend\n" + kHex, "\u00c9 12", false,
           usable(), {u"\u00e9rase|\u20ac"_s, u"endscript|"_s});
    // Each byte that is no UTF-8 becomes one replacement character and the step is accepted. FF FE
    // at the start would be the mark of UTF-16, but the file is read as UTF-8 all the same.
    addRow("invalid UTF-8 in a step", "\xFF\xFE x\nendscript\nvstart\n12\nend\n" + kHex, "12", false,
           usable(), {u"\ufffd\ufffd|x"_s, u"endscript|"_s});

    // Damaged scripts.
    addRow("empty line in the script", file("erase\n\nendscript\n", block), "12", false, damaged());
    addRow("two blanks", file("pause  5\nendscript\n", block), "12", false, damaged());
    addRow("second argument", file("pause 5 6\nendscript\n", block), "12", false, damaged());
    addRow("endscript alone", file("endscript\n", block), "12", false, damaged());
    addRow("line before vstart", kScript + "x\nvstart\n12\nend\n" + kHex, "12", false, damaged());
    addRow("file ends in the script", "erase\npause 5\n", "12", false, damaged());
    // The script itself is whole here. The lack of anything after it counts as damage, not as an
    // incompatible unit, since there is no block to compare.
    addRow("file ends after endscript", kScript, "12", false, damaged());
    addRow("file ends after vstart", kScript + "vstart\n", "12", false, damaged());
    addRow("file ends in the block", kScript + "vstart\n12\n", "12", false, damaged());
    // The unit's version "12" is not in the block and module support is missing too, yet the
    // verdict is damage: a block that is not closed is not judged for compatibility.
    addRow("file ends in the block of a module unit", kScript + "vstart\n3\n", "12", true, damaged());
    addRow("empty file", "", "12", false, damaged());
    // One empty line as the whole file, which is no step.
    addRow("one line end", "\n", "12", false, damaged());
    // "\n\r" is two line ends, so an empty line stands between the two steps. The bytes are used
    // as written because converting the "\n" would give another sequence.
    addRow("empty line pair", "erase\n\rendscript\nvstart\n12\nend\n" + kHex, "12", false, damaged(), {}, {},
           Ends::AsWritten);

    // Incompatible files, whatever the script.
    addRow("hw version not listed", file(kScript, "HW 3\n"), "12", false, incompatible());
    addRow("empty hw version", file(kScript, block), "", false, incompatible());
    addRow("empty block", file(kScript, ""), "12", false, incompatible());
    // The line after "endscript" is used up as the place of "vstart", so "12" is lost. The next
    // line is "end", the block is empty, and no version can be found in it.
    addRow("no vstart: the next line ends the block", kScript + "12\nend\n" + kHex, "12", false,
           incompatible());
    addRow("module unit without module support", file(kScript, "12\n"), "12", true, incompatible());
    addRow("damaged and incompatible", file("endscript\n", "3\n"), "12", false, incompatible());
    // The bad script line alone would mean damage. The missing module support is reported instead,
    // so the block is read even after the script has failed.
    addRow("empty line in the script and no module support", file("erase\n\nendscript\n", "12\n"), "12", true,
           incompatible());

    // Broken sections.
    addRow("no firmware section", head, "12", false, badSection());
    // The section is chosen by its name; a complete section called "other" does not stand in for
    // "hex".
    addRow("only another section", head + "start other\nS0\nS9\nend\n", "12", false, badSection());
    addRow("firmware section of one line", head + "start hex\nS9030000FC\nend\n", "12", false, badSection());
    addRow("firmware section not closed", head + "start hex\nS0\nS9\n", "12", false, badSection());
    addRow("hex line over 58 characters", head + "start hex\nS0\n" + QByteArray(59, '1') + "\nend\n", "12",
           false, badSection());
    // 57 digits and one letter of two bytes make 58 characters but 59 bytes, and the line is
    // refused: staying within 58 characters is not enough.
    addRow("hex line of 58 characters, 59 bytes",
           head + "start hex\nS0\n" + QByteArray(57, '1') + "\xC3\xA9\nend\n", "12", false, badSection());
    // Twenty bytes are well below 58, and still the line is refused. Each decodes to a replacement
    // character, which takes three bytes in UTF-8, so the decoded line comes to 60 bytes.
    addRow("hex line of 20 bytes that are no UTF-8",
           head + "start hex\nS0\n" + QByteArray(20, '\xFF') + "\nend\n", "12", false, badSection());
    // Both parts are broken, but the expected log has no line about the module header: the
    // firmware section is judged first and ends the check.
    addRow("broken firmware section and module header",
           head + "start hex\nS0\nend\nstartWrenletHeader\n{\nendWrenletHeader\n", "12", true, badSection());
    addRow("module header no JSON",
           head + kHex + "startWrenletHeader\n{version\nendWrenletHeader\n" +
               "startWrenletHex\nS0\nendWrenletHex\n",
           "12", true, badHeader());
    // A broken module header refuses the file even for a unit that has no module.
    addRow("module header on a unit without the module",
           head + kHex +
               "startWrenletHeader\n{version\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n",
           "12", false, badHeader());
    addRow("module header without version",
           head + kHex +
               "startWrenletHeader\n{\"v\": 1}\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n",
           "12", true, badHeader());
    // Valid JSON that contains the word "version", but as an element of an array. The header has
    // to be an object.
    addRow("module header an array",
           head + kHex +
               "startWrenletHeader\n[\"version\"]\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n",
           "12", true, badHeader());
    addRow("module header empty",
           head + kHex +
               "startWrenletHeader\nendWrenletHeader\nstartWrenletHex\nS0\n"
               "endWrenletHex\n",
           "12", true, badHeader());
    addRow("module header of one empty line",
           head + kHex + "startWrenletHeader\n\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n", "12",
           true, badHeader());
    // The version is what the update compares: a header whose "version" is no text or number
    // has none.
    for (const char *version : {"null", "true", "[\"2.2\"]", "{\"v\": \"2.2\"}"}) {
        // The four versions are valid JSON of other kinds: null, a truth value, an array and an
        // object. The last two even contain a usable text, which must not be picked out of them.
        addRow(qPrintable(QStringLiteral("module version %1").arg(QLatin1String(version))),
               head + kHex + "startWrenletHeader\n{\"version\": " + version +
                   "}\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n",
               "12", true, badHeader());
    }
    addRow("module version a number",
           head + kHex + "startWrenletHeader\n{\"version\": 2.5}\nendWrenletHeader\n" +
               "startWrenletHex\nS0\nendWrenletHex\n",
           "12", true, usable(), kSteps, {.image = "S0\r\n"});
    // The JSON is complete and names a version, but "endWrenletHeader" is missing. That is
    // reported as a bad header, not as a missing image.
    addRow("module header not closed", head + kHex + "startWrenletHeader\n{\"version\": \"3\"}\n", "12", true,
           badHeader());
    // The same content as the NoImage row of readersAlone_data(): there the verdict is Usable,
    // here the check as a whole refuses the file.
    addRow("module image missing", head + kHex + header, "12", true, badImage());
    addRow("module image empty", head + kHex + header + "startWrenletHex\nendWrenletHex\n", "12", true,
           badImage());
    addRow("module image not closed", head + kHex + header + "startWrenletHex\nS0\n", "12", true, badImage());
    // After the header nothing follows, so this gives the same log lines as a file without an
    // image.
    addRow("module image before its header", head + kHex + "startWrenletHex\nS0\nendWrenletHex\n" + header,
           "12", true, badImage());

    // Written out by hand because its texts belong to no helper above, and because the bytes have
    // to be a null array. The row "empty file" passes "", which is empty but not null, so there a
    // file is really written.
    QTest::newRow("no file") << QByteArray() << u"12"_s << false << false << QStringList{}
                             << QStringList{u"_ERR: File: update.gls could not be read."_s}
                             << QStringList{u"The software file update.gls could not be read."_s} << false
                             << int(Refused::Script) << QStringList{} << QByteArray();
}

void TestSoftwareFile::wholeResult()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hw);
    QFETCH(bool, wrenlet);
    QFETCH(bool, accepted);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, log);
    QFETCH(QStringList, boxes);
    QFETCH(bool, sectionsRead);
    Fixture fx;
    fx.firmware->targetHWVersion = hw;
    fx.firmware->targetHasWrenlet = wrenlet;
    // For a null array the path is set to a file that was not created, so the check fails when it
    // opens it.
    if (bytes.isNull())
        fx.firmware->softwareFile = fx.dir.filePath(kName);
    else
        fx.choose(bytes, kName);
    // Left from an earlier section read: a check that reads the sections empties them.
    fx.firmware->HexLines = QStringList{u"earlier"_s};
    // An index of 7 fits no read of the list above, so it shows clearly whether the check has
    // reset it.
    fx.firmware->HexLastIndex = 7;
    // Drops whatever setting up has logged, so the comparison below sees the lines of the check
    // alone.
    fx.log.clear();

    QCOMPARE(fx.firmware->ParseSoftwareFile(), accepted);
    QStringList got;
    for (const ProgramStep &step : std::as_const(fx.firmware->Script))
        got << step.command + QLatin1Char('|') + step.argument;
    QCOMPARE(got, steps);
    QCOMPARE(fx.log, log);
    QCOMPARE(fx.ask->messages, boxes);
    // One comparison for both directions: a check that reached the sections must have emptied the
    // list, and one that stopped earlier must not have touched it.
    QCOMPARE(fx.firmware->HexLines, sectionsRead ? QStringList{} : QStringList{u"earlier"_s});
    QCOMPARE(fx.firmware->HexLastIndex, sectionsRead ? 0 : 7);

    QFETCH(int, refused);
    QFETCH(QStringList, hexLines);
    QFETCH(QByteArray, image);
    const auto where = Refused(refused);
    if (where == Refused::Script)
        return; // the update never starts on it
    // From here the log belongs to the section readers, which are expected to stay silent for an
    // accepted file.
    fx.log.clear();
    const bool hexRead = fx.firmware->GetHexSection(QStringLiteral("hex"));
    // Against a device version of "0" the versions of the accepted rows are all newer, so what
    // decides is whether the file has a usable header and image.
    const bool imageRead = fx.firmware->CheckWrenletUpdate(QStringLiteral("0"));
    QFile written(fx.firmware->wrenletImageFile);
    // The image file is expected to exist in each case, also when nothing was written into it, so
    // failing to open it fails the test.
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray writtenImage = written.readAll();
    switch (where) {
    case Refused::No:
        QVERIFY(hexRead);
        QCOMPARE(fx.firmware->HexLines, hexLines);
        // The index of the last line, not the number of lines: three lines give 2.
        QCOMPARE(fx.firmware->HexLastIndex, hexLines.size() - 1);
        // A null image means the file has no module sections, and the update must then answer
        // false. An image of a single CR LF is not null and must answer true.
        QCOMPARE(imageRead, !image.isNull());
        QCOMPARE(writtenImage, image.isNull() ? QByteArray("") : image);
        QCOMPARE(fx.log, QStringList{});
        break;
    case Refused::Firmware:
        QVERIFY(!hexRead);
        // Compares the first line alone, since the module reader has run after the firmware reader
        // and may have logged more. value(0) gives an empty text when the log is empty, so the
        // comparison fails without an index error.
        QCOMPARE(fx.log.value(0), u"_ERR: Software file incorrectly formatted."_s);
        break;
    case Refused::Module:
        QVERIFY(!imageRead);
        // A refused module section must not leave part of an image behind that could be sent to
        // the module.
        QCOMPARE(writtenImage, QByteArray(""));
        break;
    // Already returned above; the case is here so that the switch names each value of Refused.
    case Refused::Script:
        break;
    }
}

// A check opens the file once and reads it in one pass, also for a file with every section.
void TestSoftwareFile::readOnce()
{
    Fixture fx;
    fx.firmware->targetHWVersion = QStringLiteral("12");
    fx.firmware->targetHasWrenlet = true;
    fx.choose(file(kScript, "HW 12\nWrenletSupport\n", kHex + kModule));
    // Non-blocking, so the read loop below ends once the queue is empty. A blocking read would
    // wait for an event that does not come.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0)
        GLINTAR_CANNOT_RUN("no inotify instance (fs.inotify.max_user_instances reached?)");
    // Closes the descriptor on every way out, also when a QVERIFY returns from the middle of the
    // test.
    const auto closeWatcher = qScopeGuard([watcher] { ::close(watcher); });
    // The watch is set after choose() has written and closed the file, so those events are not
    // counted. IN_CLOSE covers closing after reading as well as after writing.
    QVERIFY(inotify_add_watch(watcher, QFile::encodeName(fx.firmware->softwareFile).constData(),
                              IN_OPEN | IN_CLOSE) >= 0);

    QVERIFY(fx.firmware->ParseSoftwareFile());
    // The kernel has queued the events of the opens and closes by the time they return.
    int opens = 0;
    int closes = 0;
    // The events are read in place through a pointer to inotify_event, so the byte buffer needs
    // the alignment of that type.
    alignas(inotify_event) char buffer[4096];
    // One read can return several events. On an empty queue it returns -1, which ends the loop.
    for (qsizetype got; (got = ::read(watcher, buffer, sizeof buffer)) > 0;) {
        for (qsizetype at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // The mask is a set of bits, so the test has to be for the bit, not for equality.
            opens += (event->mask & IN_OPEN) != 0;
            closes += (event->mask & IN_CLOSE) != 0;
            // An event is followed by a name of len bytes, which len already counts with its
            // padding. Leaving it out would put the next event at the wrong place whenever a name
            // is present.
            at += qsizetype(sizeof(inotify_event)) + event->len;
        }
    }
    QCOMPARE(opens, 1);
    QCOMPARE(closes, 1);
}

void TestSoftwareFile::scriptSteps()
{
    Fixture fx;
    fx.firmware->targetHWVersion = QStringLiteral("12");
    // " erase" is among ordinary steps here to show that the empty command stays in its place in
    // the order and does not swallow its neighbours.
    fx.choose(file("pause 5\nerase\n erase\nhexdump\nendscript\n", "12\n"));
    QVERIFY(fx.firmware->ParseSoftwareFile());
    QStringList steps;
    for (const ProgramStep &step : fx.firmware->Script)
        steps << step.command + QLatin1Char('|') + step.argument;
    QCOMPARE(steps, (QStringList{u"pause|5"_s, u"erase|"_s, u"|erase"_s, u"hexdump|"_s, u"endscript|"_s}));
    // The check leaves no section loaded: the update reads it when the script gets there.
    QVERIFY(fx.firmware->HexLines.isEmpty());
}

void TestSoftwareFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestSoftwareFile::lineEnds()
{
    QFETCH(QByteArray, lineEnd);
    Fixture fx;
    fx.firmware->targetHWVersion = QStringLiteral("12");
    QByteArray bytes = file(kScript, "12\n");
    // The bytes are put together with "\n" throughout, so a single replacement converts the whole
    // file.
    bytes.replace("\n", lineEnd);
    fx.choose(bytes);
    QVERIFY(fx.firmware->ParseSoftwareFile());
    // If CR LF were taken for two line ends, the script would have empty lines and be refused, so
    // the count also shows that the pair is read as one.
    QCOMPARE(fx.firmware->Script.size(), 6);
    QVERIFY(fx.firmware->GetHexSection(QStringLiteral("hex")));
    // The lines come without their line ends; a CR left over from CR LF would show up here.
    QCOMPARE(fx.firmware->HexLines,
             (QStringList{u"S00600004844521B"_s, u"S1130000285F245F2212226A000424290008237C2A"_s,
                          u"S9030000FC"_s}));
    QCOMPARE(fx.firmware->HexLastIndex, 2);
}

void TestSoftwareFile::hexSection()
{
    Fixture fx;
    // No file has been chosen yet. The call is refused with a log line, and HexLastIndex stays 0,
    // not the -1 of a section that was looked for and not found.
    QVERIFY(!fx.firmware->GetHexSection(QStringLiteral("hex")));
    QVERIFY(fx.logged(QStringLiteral("_ERR: Software File not specified.")));
    QCOMPARE(fx.firmware->HexLastIndex, 0);

    fx.choose(file(kScript, "12\n", "start hex\nS9030000FC\nend\n"));
    QVERIFY(!fx.firmware->GetHexSection(QStringLiteral("hex")));
    // The answer is false, but the one line found is still in HexLines. Callers have to go by the
    // answer, not by whether the list is empty.
    QCOMPARE(fx.firmware->HexLines, QStringList{QStringLiteral("S9030000FC")});
    QCOMPARE(fx.firmware->HexLastIndex, 0);

    fx.choose(file(kScript, "12\n", "start other\nS0\nS9\nend\n"));
    QVERIFY(!fx.firmware->GetHexSection(QStringLiteral("hex")));
    QVERIFY(fx.firmware->HexLines.isEmpty());
    // The index is the number of lines less one, so a section that is missing gives -1.
    QCOMPARE(fx.firmware->HexLastIndex, -1);
    // The same file, asked for by the name it really has: the argument selects the section, and
    // two lines are enough.
    QVERIFY(fx.firmware->GetHexSection(QStringLiteral("other")));
}

void TestSoftwareFile::moduleImage_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QStringList>("messages");
    // The user is told before the image is written, and the message quotes the version from the
    // file, not that of the device.
    QTest::newRow("newer") << QByteArray("{\"version\": \"2.2\"}") << "2.1" << true
                           << QStringList{u"Updating to Wrenlet Version 2.2"_s};
    QTest::newRow("equal") << QByteArray("{\"version\": \"2.1\"}") << "2.1" << false << QStringList{};
    // A version with fewer parts is not newer when the parts it has are equal, so 1.2 does not
    // replace 1.2.0. The next row shows the other direction: 1.2.0 counts as newer than 1.2.
    QTest::newRow("1.2 against 1.2.0")
        << QByteArray("{\"version\": \"1.2\"}") << "1.2.0" << false << QStringList{};
    QTest::newRow("1.2.0 against 1.2") << QByteArray("{\"version\": \"1.2.0\"}") << "1.2" << true
                                       << QStringList{u"Updating to Wrenlet Version 1.2.0"_s};
    // A header that cannot be read is treated as nothing to update: the answer is false and no box
    // appears from this call.
    QTest::newRow("no JSON") << QByteArray("{version") << "1" << false << QStringList{};
}

void TestSoftwareFile::moduleImage()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, device);
    QFETCH(bool, newer);
    QFETCH(QStringList, messages);
    Fixture fx;
    // The header goes in as the single line between its two marks, so a row supplies just the
    // JSON. CheckWrenletUpdate is called without ParseSoftwareFile before it and reads the chosen
    // file itself.
    fx.choose(file(kScript, "12\n",
                   kHex + "startWrenletHeader\n" + header +
                       "\nendWrenletHeader\nstartWrenletHex\nS0030000FC\nendWrenletHex\n"));
    QCOMPARE(fx.firmware->CheckWrenletUpdate(device), newer);
    QCOMPARE(fx.ask->messages, messages);
    QFile image(fx.firmware->wrenletImageFile);
    QVERIFY(image.open(QIODevice::ReadOnly));
    // When the version is not newer, the image file is there but empty, although the software file
    // does hold an image.
    QCOMPARE(image.readAll(), newer ? QByteArray("S0030000FC\r\n") : QByteArray());
}

void TestSoftwareFile::moduleImageWrittenWithCrLf()
{
    Fixture fx;
    // The file has lone CRs throughout, so the CR LF found in the image below cannot have been
    // copied from it.
    fx.choose(file(kScript, "12\n", kHex + kModule).replace("\n", "\r"));
    QVERIFY(fx.firmware->CheckWrenletUpdate(QStringLiteral("2.1")));
    // The image has a fixed name inside the folder given by the environment, whatever the software
    // file is called.
    QCOMPARE(QFileInfo(fx.firmware->wrenletImageFile).fileName(), QStringLiteral("wrenlet-update.s19"));
    QCOMPARE(QFileInfo(fx.firmware->wrenletImageFile).absolutePath(),
             fx.dir.filePath(QStringLiteral("private")));
    QFile image(fx.firmware->wrenletImageFile);
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), QByteArray("S0030000FC\r\nS9030000FC\r\n"));

    // A newer header with no image after it: the message, False, and an empty image file.
    fx.ask->messages.clear();
    fx.choose(file(kScript, "12\n", kHex + "startWrenletHeader\n{\"version\": \"9\"}\nendWrenletHeader\n"));
    // The answer is false even though the version is newer, since without an image there is
    // nothing to send.
    QVERIFY(!fx.firmware->CheckWrenletUpdate(QStringLiteral("2.1")));
    QCOMPARE(fx.ask->messages, QStringList{QStringLiteral("Updating to Wrenlet Version 9")});
    // The first update in this test wrote 24 bytes. They must not survive here, or the image of
    // one software file would go out under the version of another.
    QCOMPARE(QFileInfo(fx.firmware->wrenletImageFile).size(), 0);
}

// A software file is read whole up to its bound and refused past it.
void TestSoftwareFile::sizeBound()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.gls"));
    // One line that fills the bound, with its own letter at each end, so a loss at the start or at
    // the end would show.
    QByteArray bytes(SoftwareLineStream::maxBytes, 'x');
    bytes[0] = 'a';
    bytes[bytes.size() - 1] = 'z';
    // First a file of exactly the bound, which is taken, then the same file with one more byte,
    // which is refused.
    for (const bool over : {false, true}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
        if (over)
            QVERIFY(f.write("!") == 1);
        // Closed before it is opened for reading, so the buffered bytes are in the file and its
        // size is final.
        f.close();
        SoftwareLineStream stream({});
        QCOMPARE(SoftwareLineStream::open(path, stream), !over);
        if (!over) {
            const QString line = stream.readLine();
            // The line comes back in one piece: its length is the whole file, since there is no
            // line end in it.
            QCOMPARE(line.size(), SoftwareLineStream::maxBytes);
            QVERIFY(line.startsWith(u'a') && line.endsWith(u'z'));
            QVERIFY(stream.atEnd());
        }
    }
}

// A file past one of the program's bounds is refused as too large, naming the bound, in the log
// and in the box; one at the bound is taken. The compatibility block has one bound however its
// lines split it (a CR between two lines counts, as it is kept).
void TestSoftwareFile::pastABound_data()
{
    using SoftwareFile::ScriptReader;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why"); // empty: accepted

    // 1,048,576, as the message below spells it out. The rows compute their lengths from the
    // constant, but the texts have the figures written in, so a changed bound needs both.
    const qsizetype blockBound = ScriptReader::kMaxBlockChars;
    // A usable script and block with nothing after them; the rows add the section whose bound they
    // test.
    const QByteArray head = file(kScript, "HW 12\n", "");
    const auto block = [](const QByteArray &lines) { return file(kScript, lines); };
    const QString blockPast = u"its compatibility block holds more than 1,048,576 characters"_s;
    // "12" and bound - 2 times "x" make exactly the bound. The block has to contain "12", or the
    // file would be refused as incompatible and the row would prove nothing.
    QTest::newRow("block at its bound on one line")
        << block("12" + QByteArray(blockBound - 2, 'x') + "\n") << QString();
    QTest::newRow("block past its bound on one line")
        << block("12" + QByteArray(blockBound - 1, 'x') + "\n") << blockPast;
    // 2 characters for "12", half the bound less 3, one CR between the lines, and the other half:
    // together exactly the bound. Without counting the CR it would be one short, and the next row,
    // one longer, would pass.
    QTest::newRow("block at its bound over two lines")
        << block("12" + QByteArray(blockBound / 2 - 3, 'x') + "\n" + QByteArray(blockBound / 2, 'x') + "\n")
        << QString();
    QTest::newRow("block past its bound over two lines")
        << block("12" + QByteArray(blockBound / 2 - 2, 'x') + "\n" + QByteArray(blockBound / 2, 'x') + "\n")
        << blockPast;
    // Each line "x" adds two characters, its CR and itself. So 2 + 2 * (bound - 2) / 2 is the
    // bound, reached with 524,287 such lines; one line more is two characters past it.
    QTest::newRow("block at its bound in lines of one character")
        << block("12\n" + QByteArray("x\n").repeated((blockBound - 2) / 2)) << QString();
    QTest::newRow("block past its bound in lines of one character")
        << block("12\n" + QByteArray("x\n").repeated((blockBound - 2) / 2 + 1)) << blockPast;
    // The letter is one character but two bytes. The block reaches the bound in characters with
    // 2,097,150 bytes, nearly twice the bound, and is accepted: this bound does not count bytes.
    QTest::newRow("block at its bound in letters of two bytes")
        << block("12" + QByteArray("\xC3\xA9").repeated(blockBound - 2) + "\n") << QString();
    QTest::newRow("block past its bound in letters of two bytes")
        << block("12" + QByteArray("\xC3\xA9").repeated(blockBound - 1) + "\n") << blockPast;
    // 4,096 pauses and "endscript" are 4,097 steps. In readersAlone the same script has the
    // verdict DamagedScript, but the user is told that it is too large.
    QTest::newRow("script past its bound")
        << file(QByteArray("pause 5\n").repeated(ScriptReader::kMaxSteps) + "endscript\n", "12\n")
        << u"its programming script holds more than 4,096 steps"_s;
    QTest::newRow("firmware section at its bound")
        << head + "start hex\n" + QByteArray("0\n").repeated(200000) + "end\n"
        << QString();
    QTest::newRow("firmware section past its bound")
        << head + "start hex\n" + QByteArray("0\n").repeated(250000) + "end\n"
        << u"its firmware section holds more than 200,000 lines"_s;
    const QByteArray version = "{\"version\": \"2\", \"x\": \"";
    const qsizetype headerBound = SoftwareFile::ModuleReader::kMaxHeaderChars;
    // The 4 taken off are the closing quote and brace and the CR LF counted for the line. The
    // opening part has 23 characters, so for 65,536 in all the filler is 65,509 times "x".
    const auto header = [&](qsizetype chars) {
        // One line and its CR LF: chars characters in all.
        return head + kHex + "startWrenletHeader\n" + version + QByteArray(chars - version.size() - 4, 'x') +
               "\"}\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n";
    };
    QTest::newRow("module header at its bound") << header(headerBound) << QString();
    QTest::newRow("module header past its bound")
        << header(headerBound + 1) << u"its module header holds more than 65,536 characters"_s;
    // The script, block and firmware section at the front are good. The file is refused for its
    // size alone, and no other bound is named.
    QTest::newRow("file past its size bound") << head + kHex + QByteArray(SoftwareLineStream::maxBytes, '\n')
                                              << u"it holds more than 16,777,216 bytes"_s;
}

void TestSoftwareFile::pastABound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    Fixture fx;
    fx.firmware->targetHWVersion = QStringLiteral("12");
    // The blocks in these rows do not mention module support, so a unit with the module would
    // refuse them for another reason.
    fx.firmware->targetHasWrenlet = false;
    fx.choose(bytes);
    fx.log.clear();
    QCOMPARE(fx.firmware->ParseSoftwareFile(), why.isEmpty());
    if (why.isEmpty()) {
        QCOMPARE(fx.ask->messages, QStringList{});
        return;
    }
    // The box and the log line end in the same words and differ in how they begin, so the common
    // part is built once.
    const QString told = u" is too large for Glintar Control: "_s + why + u'.';
    QCOMPARE(fx.ask->messages, QStringList{u"The software file update.gls"_s + told});
    QCOMPARE(fx.log, QStringList{u"_ERR: File: update.gls"_s + told});
    QVERIFY(fx.firmware->Script.isEmpty());
}

// Files at the size bound made of the smallest pieces each reader builds something from: what
// the check, the firmware section and the module image build stays within twice the bound plus
// 32 MiB, whatever the lines.
void TestSoftwareFile::largeFilesStayWithinTheBound_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("count"); // of pieces; 0: up to the bound

    const QByteArray block = "vstart\nHW 12\nWrenletSupport\nend\n";
    const QByteArray head = kScript + block;
    // Nearly two million steps, where a script may hold 4,096. The cost has to stay bounded even
    // though the reader must still get through the rest of the file.
    QTest::newRow("pause steps") << QByteArray() << QByteArray("pause 5\n") << "endscript\n" + block + kHex
                                 << qint64(0);
    // Two steps of one letter in each piece of four bytes, the shortest lines that count as steps,
    // so there are as many objects for the size as possible.
    QTest::newRow("steps of two commands")
        << QByteArray() << QByteArray("a\nb\n") << "endscript\n" + block + kHex << qint64(0);
    // The opposite case: one step whose argument takes up nearly the whole file, so the cost lies
    // in a single long text.
    QTest::newRow("one long step") << QByteArray("pause ") << QByteArray("5")
                                   << "\nendscript\n" + block + kHex << qint64(0);
    QTest::newRow("compatibility block") << kScript + "vstart\n"
                                         << QByteArray("x\n") << "end\n" + kHex << qint64(0);
    // About eight million lines of one character, far past the 200,000 a firmware section may
    // hold. A list of them all would cost much more than the file itself.
    QTest::newRow("firmware section") << head + "start hex\n"
                                      << QByteArray("0\n") << QByteArray("end\n") << qint64(0);
    QTest::newRow("firmware section of long lines") << head + "start hex\n"
                                                    << QByteArray(58, '1') + "\n"
                                                    << QByteArray("end\n") << qint64(0);
    // 200,000 lines of 59 bytes are 11,800,000 bytes, which fits the file bound. It is the largest
    // section in both number and length of lines, so it has to be held in full.
    QTest::newRow("firmware section at its line bound") << head + "start hex\n"
                                                        << QByteArray(58, '1') + "\n"
                                                        << QByteArray("end\n") << qint64(200000);
    // Each piece adds a number to a JSON array, and the tail starts with "0" so that no comma is
    // left before the bracket. The header is valid JSON and just far too long.
    QTest::newRow("module header") << head + kHex + "startWrenletHeader\n{\"version\": \"9\", \"x\": ["
                                   << QByteArray("0,")
                                   << QByteArray(
                                          "0]}\nendWrenletHeader\nstartWrenletHex\nS0\nendWrenletHex\n")
                                   << qint64(0);
    // The header is small and good with a version newer than "0", so the cost is that of reading
    // and writing an image of millions of short lines.
    QTest::newRow("module image")
        << head + kHex + "startWrenletHeader\n{\"version\": \"9\"}\nendWrenletHeader\nstartWrenletHex\n"
        << QByteArray("0\n") << QByteArray("endWrenletHex\n") << qint64(0);
}

void TestSoftwareFile::largeFilesStayWithinTheBound()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(QByteArray, tail);
    QFETCH(qint64, count);
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr qint64 bound = SoftwareLineStream::maxBytes;
    Fixture fx;
    fx.firmware->targetHWVersion = QStringLiteral("12");
    fx.firmware->targetHasWrenlet = true;
    {
        // Written in pieces: the test itself holds no buffer of the file's size, whose pages
        // the child would find resident and reuse.
        fx.choose(head);
        // Appends to the file that choose() has created with the head alone, so the path is
        // already the chosen one.
        QFile f(fx.firmware->softwareFile);
        QVERIFY(f.open(QIODevice::Append));
        // As many whole pieces as fit between head and tail within the bound. The division rounds
        // down, so the file can end up a little smaller than the bound but not larger.
        const qint64 pieces = count > 0 ? count : (bound - head.size() - tail.size()) / piece.size();
        // Whole pieces, up to 64 KiB of them: for the 59 bytes of a long line that is 1,110 pieces
        // or 65,490 bytes.
        const QByteArray chunk = piece.repeated(64 * 1024 / piece.size());
        const qint64 perChunk = chunk.size() / piece.size();
        // The last pass writes just the pieces that are left. After it left may drop below zero,
        // which ends the loop as well.
        for (qint64 left = pieces; left > 0; left -= perChunk)
            QVERIFY(f.write(left >= perChunk ? chunk : piece.repeated(left)) > 0);
        QVERIFY(f.write(tail) == tail.size());
        // Closed before its size is checked and before the child reads it, so no byte is still in
        // the buffer.
        f.close();
        QVERIFY(f.size() <= bound);
    }
    const int limitMs = 20000 * GlintarTest::kSlowdown;
    // A loose limit that stops a runaway child: with a bound of 16 MiB it is 128 MiB and the
    // allowance for freed memory. The real requirement, 2 * 16 + 32 = 64 MiB, is compared after
    // the run.
    const qint64 capBytes = 4 * bound + 64 * kMiB + GlintarTest::kHeldFreedBytes;
    const GlintarTest::WatchedChild::Outcome outcome = GlintarTest::WatchedChild::run(limitMs, capBytes, [&] {
        // As in an update, the firmware section is read when the file was accepted. The module
        // image is tried in either case, so its reader also meets the files that the check
        // refuses.
        if (fx.firmware->ParseSoftwareFile())
            (void)fx.firmware->GetHexSection(QStringLiteral("hex"));
        (void)fx.firmware->CheckWrenletUpdate(QStringLiteral("0"));
        // The child reports no verdict: some of these files are accepted and some refused, and
        // this test is about time and memory. An exit code other than 0 means it did not get to
        // this point.
        return 0;
    });
    QVERIFY2(!outcome.timedOut, "the check took longer than 20 s (in an optimised build)");
    QVERIFY2(!outcome.overMemory, "the check took far more memory than its bound");
    QCOMPARE(outcome.exitCode, 0);
    qInfo("%lld MiB in %lld ms", outcome.memoryGrowth / kMiB, outcome.elapsedMs);
    // Compared just where the figures mean something. Elsewhere the limits on time and on runaway
    // memory above still apply.
    if (GlintarTest::kMemoryFiguresHold)
        QVERIFY2(outcome.memoryGrowth <= 2 * bound + 32 * kMiB,
                 qPrintable(QString::number(outcome.memoryGrowth / kMiB) + QStringLiteral(" MiB")));
    else
        qInfo("growth not compared: the address sanitizer keeps freed memory resident");
}

void TestSoftwareFile::readersAtEndOfFile()
{
    SoftwareLineStream many(QByteArray("a\nb\nc\n"));
    // Without the closing line the result is empty, not the lines read so far, so a section that
    // is cut off cannot pass for a short one. The stream has been used up in the search.
    QCOMPARE(ProgramFirmware::ReadUntil(many, QStringLiteral("end")), QString());
    QVERIFY(many.atEnd());
    SoftwareLineStream none(QByteArray("a\nb\n"));
    // Running out of lines is an answer of false, not an endless search.
    QVERIFY(!ProgramFirmware::AdvanceToLine(none, QStringLiteral("END")));
    SoftwareLineStream found(QByteArray("a\r\nb\r\nEnd\r\nc"));
    // The lines found each end in CR LF, and the closing line is matched in any case and left out
    // of the result.
    QCOMPARE(ProgramFirmware::ReadUntil(found, QStringLiteral("end")), QStringLiteral("a\r\nb\r\n"));
    // The closing line has been consumed, so reading goes on right after it. This last line has no
    // line end and is still returned.
    QCOMPARE(found.readLine(), QStringLiteral("c"));
}

void TestSoftwareFile::privateFolder()
{
    // The image files go into a folder of this run that only its owner can enter.
    const QString folder = FirmwareTemp::folder();
    QVERIFY(!folder.isEmpty());
    // A second call must give the same folder, so files written at different times of one run end
    // up together.
    QCOMPARE(FirmwareTemp::folder(), folder);
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    // Qt reports the rights of the current user in bits of their own beside those of the owner, so
    // these are masked out first. What is left must be exactly read, write and enter for the
    // owner; a single bit for the group or others fails the comparison.
    QCOMPARE(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

GLINTAR_TEST_GUILESS_MAIN(TestSoftwareFile)
#include "tst_software_file.moc"
