// Simulated-unit files: the older text form with its number lines and field widths, telling it
// from the JSON form, the JSON copy written beside a text-form file, and the broken files.

#include "FilesTestSupport.h"
#include "device/files/SimTextForm.h"
#include "support/CannotRun.h"
#include "support/ForeignLinks.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

using namespace FilesTest;

namespace {

// Checks how simulated-unit files are recognised, parsed and loaded. The helpers build text-form
// files line by line, so a test can change one field and keep the rest of the layout in place;
// whole files come from the fixture folder or the bundled one. Parser tests look straight at what
// SimTextForm::parse returns. Loader tests run SimulatorLoad and check its result, the unit's
// menus and controls, the log, and the JSON copy beside the file. Loading a text-form file writes
// into its folder, so such files are put in a temporary directory first.
QString fixture(const QString &name)
{
    return QStringLiteral(FILES_FIXTURES "/") + name;
}

// Copies a fixture into dir (loading writes beside the file).
QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    // QFile::copy does not overwrite: with a file already at the target it fails and leaves the
    // old one there.
    QFile::remove(target);
    QFile::copy(fixture(name), target);
    return target;
}

// Every line gets its newline, the last one too, because fields are known by line position. {"a",
// ""} becomes "a", newline, newline, so an empty last field still counts as a line.
QByteArray lines(const QStringList &l)
{
    return (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Eight header lines with the given menu count, then `rest`.
QByteArray textForm(const QString &menuCount, const QStringList &rest = {})
{
    // The menu count has to stay the eighth line. `rest` starts on the ninth, with the first
    // menu's name, then its entry count, then its control blocks.
    return lines(QStringList{u"x"_s, u"M"_s, u"Model"_s, u"Name"_s, u"1.0"_s, u""_s, u""_s, menuCount} +
                 rest);
}

// One control block of the text form.
QStringList block(const QString &number, const QString &disabled = QStringLiteral("0"),
                  const QString &pui = QStringLiteral("4"), const QString &min = QStringLiteral("0"))
{
    // Fourteen lines whose order is the format. Counted from 0, the number is at 0, the disabled
    // flag at 1, the name at 3, the minimum at 5, the PUI at 8 and the value-list count at 10.
    // That count is "0" here, so no list lines are added. Tests that index or cut a block depend
    // on these positions.
    return {number, disabled, u"x"_s, u"Ctl"_s, u""_s,  min,    u"10"_s,
            u"0"_s, pui,      u"0"_s, u"0"_s,   u"x"_s, u"3"_s, u""_s};
}

} // namespace

// Qt Test runs each private slot as a test and finds its rows by name, in the slot with `_data`
// added, so the two must be renamed together. The tests keep no members: each makes its own units
// and directories, and none depends on the order they run in.
class TestSimFiles : public QObject {
    Q_OBJECT
private slots:
    void tellsFormsApart_data();
    void tellsFormsApart();
    void textFormIsKnownByItsLayout_data();
    void textFormIsKnownByItsLayout();
    void menuCountIsEightBits_data();
    void menuCountIsEightBits();
    void disabledFlag_data();
    void disabledFlag();
    void numberLinesAtFieldWidth();
    void truncatedMenuStopsReading();
    void laterBlockOfANumberWins();
    void longMenuKeepsWhatAUnitLists();
    void loadsTextFormAndWritesJsonCopy();
    void jsonCopyLoadsTheSamePanel();
    void bundledAudioIsItsTextFormConverted();
    void brokenFiles_data();
    void brokenFiles();
    void unwritableCopyKeepsUnit();
    void copyNeverFollowsAnotherUsersLink_data();
    void copyNeverFollowsAnotherUsersLink();
    void bundledFilesLoad_data();
    void bundledFilesLoad();
};

// A brace as the very first byte marks the JSON form. A single blank or newline before it turns
// the answer to false, though a JSON parser would skip both, because an empty first line is
// allowed in the text form.
void TestSimFiles::tellsFormsApart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("json");
    QTest::newRow("compact") << QByteArray(R"({"format":1})") << true;
    QTest::newRow("pretty") << QByteArray("{\n  \"format\": 1\n}\n") << true;
    QTest::newRow("empty first line") << QByteArray("\n{") << false;
    QTest::newRow("blank then brace") << QByteArray(" {\"format\":1}") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestSimFiles::tellsFormsApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, json);
    QCOMPARE(SimTextForm::isJsonForm(bytes), json);
}

// The accepted rows show that a file may have empty fields or end early and still be a text form.
// The refused rows each break the layout in one way: too few header lines, control characters, or
// a word where a number or count belongs.
void TestSimFiles::textFormIsKnownByItsLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("textForm");
    // A menu's name and its entry count, the two lines that come before its blocks.
    const QStringList oneMenu{u"Menu"_s, u"1"_s};
    QStringList listCountWord = block(QStringLiteral("5"));
    // Index 10 of a block is its value-list count, so this block differs from an accepted one in
    // that line alone.
    listCountWord[10] = QStringLiteral("three");
    QTest::newRow("header and one block")
        << textForm(QStringLiteral("1"), oneMenu + block(QStringLiteral("5"))) << true;
    // The shortest accepted file: eight header lines, with a menu count of 0 and nothing after it.
    QTest::newRow("empty first line")
        << lines({QStringLiteral(""), QStringLiteral("M"), QStringLiteral("Model"), QStringLiteral("Name"),
                  QStringLiteral("1.0"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("0")})
        << true;
    // Keeps four of the block's fourteen lines. A file that ends too soon is a cut text form,
    // which still loads, and not a foreign file.
    QTest::newRow("cut inside a block")
        << textForm(QStringLiteral("1"), oneMenu + block(QStringLiteral("5")).mid(0, 4)) << true;
    QTest::newRow("menus past the end")
        << textForm(QStringLiteral("3"), oneMenu + block(QStringLiteral("5"))) << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("one word") << QByteArray("word") << false;
    // The "2" stands on the seventh line, so there is no eighth line to hold a menu count.
    QTest::newRow("seven header lines")
        << lines({QStringLiteral("x"), QStringLiteral("M"), QStringLiteral("Model"), QStringLiteral("Name"),
                  QStringLiteral("1.0"), QStringLiteral(""), QStringLiteral("2")})
        << false;
    // Has eight lines and a numeric count of 0, so the two control bytes in the third line are all
    // that sets it apart from an accepted header.
    QTest::newRow("binary") << QByteArray("x\nM\nA\x01\x02\nN\n1\n\n\n0\n") << false;
    QTest::newRow("menu count a word") << textForm(QStringLiteral("many")) << false;
    QTest::newRow("entry count a word")
        << textForm(QStringLiteral("1"), {QStringLiteral("Menu"), QStringLiteral("some")}) << false;
    QTest::newRow("control number a word")
        << textForm(QStringLiteral("1"), oneMenu + QStringList{u"five"_s}) << false;
    QTest::newRow("value-list count a word")
        << textForm(QStringLiteral("1"), oneMenu + listCountWord) << false;
}

void TestSimFiles::textFormIsKnownByItsLayout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, textForm);
    const SimTextForm::Unit unit = SimTextForm::parse(bytes);
    // `notTextForm` is empty when the layout was recognised. The load further down must come to
    // the same verdict on the same bytes.
    QCOMPARE(unit.notTextForm.isEmpty(), textForm);

    // A file without the layout is refused whole: nothing stored and no copy beside it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Unit.sim"));
    QVERIFY(writeAll(file, bytes));
    auto loaded = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QString reason;
    QCOMPARE(loaded->files().SimulatorLoad(file, false, &reason), textForm);
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("Unit.json.sim"))), textForm);
    if (!textForm) {
        QVERIFY(log.has(QStringLiteral("_ERR: Sim file: ") + QFileInfo(file).absoluteFilePath() +
                        QStringLiteral(" failed to load.")));
        // "Name" is the header's fourth line and "Simulated" the serial number a text-form load
        // sets. Finding either one here would mean that the loader stored fields before it had
        // judged the layout.
        QVERIFY(loaded->GLMenus().isEmpty());
        QVERIFY(loaded->identity().name != QStringLiteral("Name"));
        QVERIFY(loaded->identity().serialNumber != QStringLiteral("Simulated"));
    }
}

// The count drops its fraction and keeps its low eight bits: 256 is 0x100 and gives 0, -1 gives
// 255, 3.9 gives 3. A word gives no menus here, and the layout check refuses a file with such a
// count.
void TestSimFiles::menuCountIsEightBits_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("menus");
    QTest::newRow("256") << "256" << 0;
    QTest::newRow("-1") << "-1" << 255;
    QTest::newRow("3.9") << "3.9" << 3;
    QTest::newRow("text") << "many" << 0;
}

void TestSimFiles::menuCountIsEightBits()
{
    QFETCH(QString, count);
    QFETCH(int, menus);
    const SimTextForm::Unit unit = SimTextForm::parse(textForm(count));
    QCOMPARE(int(unit.menus.size()), menus);
    // Menus past the end of the file exist, empty; no control block was due, so nothing is cut.
    QVERIFY(!unit.truncated);
}

// A control is disabled when the line is "1", with a leading blank allowed. The line is compared
// as text and not as a number, so "01" leaves the control enabled, as do "true" and "1 true".
void TestSimFiles::disabledFlag_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1") << "1" << false;
    QTest::newRow("blank 1") << " 1" << false;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("01") << "01" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("1 true") << "1 true" << true;
}

void TestSimFiles::disabledFlag()
{
    QFETCH(QString, line);
    QFETCH(bool, enabled);
    const SimTextForm::Unit unit = SimTextForm::parse(
        textForm(QStringLiteral("1"), QStringList{u"Menu"_s, u"1"_s} + block(QStringLiteral("5"), line)));
    QCOMPARE(unit.controls.at(5)->enabled, enabled);
}

// Each number loses its fraction toward zero and is then cut to the width of its field. In eight
// bits 258 becomes 2 and -1 becomes 255; in sixteen signed bits 70000 becomes 70000 - 65536 =
// 4464. -5.9 becomes -5, and control number 255.7 becomes 255.
void TestSimFiles::numberLinesAtFieldWidth()
{
    const SimTextForm::Unit unit = SimTextForm::parse(textForm(
        QStringLiteral("1"),
        QStringList{u"Menu"_s, u"2"_s} +
            block(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("258"), QStringLiteral("-5.9")) +
            block(QStringLiteral("255.7"), QStringLiteral("0"), QStringLiteral("-1"),
                  QStringLiteral("70000"))));
    QVERIFY(unit.error.isEmpty());
    // The menu's list holds the number after it was cut, the same one the record is stored under,
    // so an entry in the list finds its control.
    QCOMPARE(unit.menus.at(0).controlNumbers, (QList<int>{5, 255}));
    QCOMPARE(unit.controls.at(5)->pui, quint8(2));
    QCOMPARE(unit.controls.at(5)->valueMin, qint16(-5));
    QCOMPARE(unit.controls.at(255)->number, 255);
    QCOMPARE(unit.controls.at(255)->pui, quint8(255));
    QCOMPARE(unit.controls.at(255)->valueMin, qint16(4464));
}

// The first menu claims a thousand million entries but has one block. Reading ends with the bytes
// and not with the count, and the block that was there is kept.
void TestSimFiles::truncatedMenuStopsReading()
{
    const SimTextForm::Unit unit = SimTextForm::parse(
        textForm(QStringLiteral("2"), QStringList{u"First"_s, u"1000000000"_s} + block(QStringLiteral("4"))));
    QVERIFY(unit.truncated);
    QCOMPARE(int(unit.menus.size()), 2);
    QCOMPARE(unit.menus.at(0).controlNumbers, QList<int>{4});
    // The header announced two menus, so the second exists although its name line was never
    // reached.
    QCOMPARE(unit.menus.at(1).name, QString());
}

// A number named by blocks of two menus, and twice in one, keeps the record of its last block;
// every list names it where its blocks stood.
void TestSimFiles::laterBlockOfANumberWins()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Unit.sim"));
    QVERIFY(writeAll(file, textForm(QStringLiteral("2"),
                                    QStringList{u"First"_s, u"3"_s} + block(u"5"_s, u"0"_s, u"2"_s) +
                                        block(u"6"_s) + block(u"5"_s, u"0"_s, u"3"_s) +
                                        QStringList{u"Second"_s, u"1"_s} + block(u"5"_s, u"1"_s, u"7"_s))));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    QString reason;
    QVERIFY2(unit->files().SimulatorLoad(file, false, &reason), qPrintable(reason));
    // Number 5 is given PUI 2, then 3, then 7 with the disabled flag set, and the last block's
    // values stand. The first list still shows 5 twice, with 6 between, because lists follow the
    // blocks and not the records.
    QCOMPARE(unit->GLMenus()[0]->controlNumbers, (QList<qint64>{5, 6, 5}));
    QCOMPARE(unit->GLMenus()[1]->controlNumbers, QList<qint64>{5});
    QCOMPARE(unit->GLControls()[5]->controlPUI, quint8(7));
    QVERIFY(!unit->GLControls()[5]->controlEnabled);
    QCOMPARE(unit->GLControls()[6]->controlPUI, quint8(4));
}

// A menu of more blocks than a unit lists in one menu keeps that many; its other blocks are read
// all the same, so the next menu starts where it should, and the cut is one line.
void TestSimFiles::longMenuKeepsWhatAUnitLists()
{
    QStringList rest{u"Long"_s, u"1000"_s};
    // The numbers run 0, 1, 2, 0 and so on, so the limit is seen to count entries and not
    // different controls.
    for (int i = 0; i < 1000; ++i)
        rest += block(QString::number(i % 3));
    rest += QStringList{u"Short"_s, u"1"_s} + block(u"9"_s);
    const SimTextForm::Unit parsed = SimTextForm::parse(textForm(QStringLiteral("2"), rest));
    QCOMPARE(parsed.menus.at(0).controlNumbers.size(), GLMenu::kMaxEntries);
    QCOMPARE(parsed.entriesLeftOut, std::int64_t(1000 - GLMenu::kMaxEntries));
    // Had the left-out blocks not been read, this name would have come from a line of one of them.
    QCOMPARE(parsed.menus.at(1).name, u"Short"_s);
    QCOMPARE(parsed.menus.at(1).controlNumbers, QList<int>{9});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Long.sim"));
    QVERIFY(writeAll(file, textForm(QStringLiteral("2"), rest)));
    LogCapture log;
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    QVERIFY(unit->files().SimulatorLoad(file, false));
    QCOMPARE(unit->GLMenus()[0]->controlNumbers.size(), GLMenu::kMaxEntries);
    // 942 is 1000 - 58, so this text holds for a `kMaxEntries` of 58 and has to change with that
    // constant.
    QCOMPARE(log.lines.filter(QStringLiteral("942 entries left out")).size(), 1);
}

void TestSimFiles::loadsTextFormAndWritesJsonCopy()
{
    QTemporaryDir dir;
    const QString file = copyFixture(dir, QStringLiteral("Demo.sim"));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    for (int pass = 0; pass < 2; ++pass) { // a second load replaces the copy
        // A fresh unit for each pass, so that the checks below see what the second load stored and
        // nothing left from the first.
        unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        QString reason;
        QVERIFY2(unit->files().SimulatorLoad(file, false, &reason), qPrintable(reason));
    }
    QCOMPARE(unit->identity().modelNumber, QStringLiteral("GL-200"));
    QCOMPARE(unit->identity().modelName, QStringLiteral("Glintar Demo"));
    QCOMPARE(unit->identity().name, QStringLiteral("Demo Unit"));
    QCOMPARE(unit->identity().swVersion, QStringLiteral("2.1"));
    QCOMPARE(unit->identity().hwVersion, QStringLiteral("Simulated"));
    QCOMPARE(unit->identity().serialNumber, QStringLiteral("Simulated"));

    QCOMPARE(unit->GLMenus().size(), 2);
    QCOMPARE(unit->GLMenus()[1]->menuNumber, quint8(1));
    QCOMPARE(unit->GLMenus()[0]->controlNumbers, (QList<qint64>{0, 10}));
    QCOMPARE(unit->GLMenus()[1]->menuName, QStringLiteral("Audio"));

    const GLControl &brightness = *unit->GLControls()[0];
    QCOMPARE(brightness.controlName, QStringLiteral("Brightness"));
    QCOMPARE(brightness.controlUnitName, QStringLiteral("%"));
    QCOMPARE(brightness.controlValueMin, qint16(-5));
    QCOMPARE(brightness.controlValueCurrent, qint16(25));
    QCOMPARE(brightness.controlDecimalPlaces, quint8(1));
    QVERIFY(brightness.controlEnabled && brightness.controlModifiable && !brightness.dirty);
    QCOMPARE(brightness.controlType, qint64(0));

    // The text control of the fixture: type 1 with its value in `controlString`, where the numeric
    // control above has type 0.
    const GLControl &label = *unit->GLControls()[10];
    QVERIFY(!label.controlEnabled);
    QCOMPARE(label.controlType, qint64(1));
    QCOMPARE(label.controlString, QStringLiteral("Camera 1"));

    const GLControl &mode = *unit->GLControls()[3];
    QCOMPARE(mode.controlPUI, quint8(2));
    QCOMPARE(mode.controlValueList, (QStringList{u"Off"_s, u"Low"_s, u"High"_s}));
    QCOMPARE(mode.controlValueListCount, quint8(3));
    QCOMPARE(mode.controlValueCurrent, qint16(1));

    const QByteArray copy = readAll(dir.filePath(QStringLiteral("Demo.json.sim")));
    QVERIFY(copy.startsWith('{') && copy.endsWith('}'));
    // An ordered_json keeps members in the order of the file. The plain json type sorts its keys,
    // and the last member would then say nothing about what was written last.
    const auto parsed = nlohmann::ordered_json::parse(copy.toStdString());
    QCOMPARE(QString::fromStdString((--parsed.end()).key()), QStringLiteral("app-version"));
}

// Loads the text form first, because that load writes the copy the second unit reads. The serial
// number depends on the form a unit came from, "Simulated" or "N/A", so it is taken out of both
// dumps before they are compared.
void TestSimFiles::jsonCopyLoadsTheSamePanel()
{
    QTemporaryDir dir;
    const QString file = copyFixture(dir, QStringLiteral("Demo.sim"));
    auto fromText = Glintar::create(GlintarTest::plainContext(), nullptr);
    QVERIFY(fromText->files().SimulatorLoad(file, false));
    auto fromJson = Glintar::create(GlintarTest::plainContext(), nullptr);
    QVERIFY(fromJson->files().SimulatorLoad(dir.filePath(QStringLiteral("Demo.json.sim")), false));
    QVERIFY(fromJson->variant().simulated);
    QCOMPARE(fromJson->identity().hwVersion, QStringLiteral("Simulated"));
    QCOMPARE(fromJson->identity().serialNumber, QStringLiteral("N/A"));
    auto a = fromText->files().JSON();
    auto b = fromJson->files().JSON();
    a.erase("serialNumber");
    b.erase("serialNumber");
    QCOMPARE(QString::fromStdString(b.dump()), QString::fromStdString(a.dump()));
    // No copy of a copy: a JSON-form file writes nothing beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The bundled Demo Audio ships in the JSON form the loader wrote from its older text form (kept as
// a fixture): both describe the same unit.
void TestSimFiles::bundledAudioIsItsTextFormConverted()
{
    QTemporaryDir dir;
    auto fromText = Glintar::create(GlintarTest::plainContext(), nullptr);
    QVERIFY(fromText->files().SimulatorLoad(copyFixture(dir, QStringLiteral("AudioText.sim")), false));
    auto bundled = Glintar::create(GlintarTest::plainContext(), nullptr);
    // Loaded where it lies, without a copy in `dir`: a JSON-form file gets nothing written beside
    // it.
    QVERIFY(bundled->files().SimulatorLoad(QStringLiteral(BUNDLED_SIMFILES "/Demo Audio.sim"), false));
    QVERIFY(SimTextForm::isJsonForm(readAll(QStringLiteral(BUNDLED_SIMFILES "/Demo Audio.sim"))));
    auto a = fromText->files().JSON();
    auto b = bundled->files().JSON();
    a.erase("serialNumber"); // "Simulated" from the text form, "N/A" from a JSON-form unit
    b.erase("serialNumber");
    QCOMPARE(QString::fromStdString(b.dump()), QString::fromStdString(a.dump()));
}

// `loads` and `controls` vary separately. The bad number fails the load but leaves the one record
// read before it, the cut JSON leaves none, and the cut text loads with a warning and keeps what
// it had.
void TestSimFiles::brokenFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("controls"); // records kept from before the fault
    QTest::newRow("control number 300") << "BadNumber.sim" << false << "_ERR: Sim file: " << 1;
    QTest::newRow("json cut short") << "TruncatedJson.sim" << false << "_ERR: Sim file: " << 0;
    QTest::newRow("text cut inside a menu")
        << "TruncatedText.sim" << true << "WARN: Sim file truncated: " << 1;
}

void TestSimFiles::brokenFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, loads);
    QFETCH(QString, line);
    QFETCH(int, controls);
    QTemporaryDir dir;
    const QString file = copyFixture(dir, name);
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QString reason;
    QCOMPARE(unit->files().SimulatorLoad(file, false, &reason), loads);
    // A reason is given exactly when the load fails; a file that loads with a warning leaves it
    // empty.
    QCOMPARE(reason.isEmpty(), loads);
    QVERIFY2(log.hasStart(line), qPrintable(log.lines.join(QLatin1Char('\n'))));
    if (!loads)
        QVERIFY(log.has(QStringLiteral("_ERR: Sim file: ") + QFileInfo(file).absoluteFilePath() +
                        QStringLiteral(" failed to load.")));
    // GLControls is indexed by control number and its unused slots are null, so the records are
    // counted by the slots that are set.
    QCOMPARE(int(std::count_if(unit->GLControls().begin(), unit->GLControls().end(),
                               [](auto &c) { return bool(c); })),
             controls);
    // Only a file that loaded gets its copy.
    QCOMPARE(QFile::exists(dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".json.sim"))),
             loads && !SimTextForm::isJsonForm(readAll(file)));
}

void TestSimFiles::unwritableCopyKeepsUnit()
{
    QTemporaryDir dir;
    const QString file = copyFixture(dir, QStringLiteral("Demo.sim"));
    // A directory in the copy's place makes the write fail whoever runs the test (root too).
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Demo.json.sim")));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QVERIFY(unit->files().SimulatorLoad(file, false));
    QCOMPARE(unit->GLMenus().size(), 2);
    QVERIFY(log.hasStart(QStringLiteral("WARN: Sim file: JSON copy not written: ")));
    // The directory is still there, so the failed write did not clear it away to make room.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Demo.json.sim"))).isDir());
}

// In a folder others can write to, another user's link at the copy's name would have the copy
// replace the file it names (a ~/.bashrc) or make the one it names: the copy is refused and said
// so, and the unit loads all the same.
void TestSimFiles::copyNeverFollowsAnotherUsersLink_data()
{
    QTest::addColumn<bool>("targetExists");
    // The two rows cover both kinds of harm: an existing target must keep its content, and a
    // missing one must not come into being.
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

void TestSimFiles::copyNeverFollowsAnotherUsersLink()
{
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    // A separate directory, so the link leads out of the folder being loaded from.
    QTemporaryDir victimHome;
    const QString file = copyFixture(dir, QStringLiteral("Demo.sim"));
    const QString victim = victimHome.filePath(QStringLiteral(".bashrc"));
    if (targetExists)
        QVERIFY(writeAll(victim, "export PATH\n"));
    const QString copy = dir.filePath(QStringLiteral("Demo.json.sim"));
    if (!GlintarTest::plantLink(copy, victim, GlintarTest::kOtherUser))
        GLINTAR_NEEDS_ROOT("links cannot be given to another user here");
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QVERIFY(unit->files().SimulatorLoad(file, false));
    QCOMPARE(unit->GLMenus().size(), 2);
    // Asks about the target by its own path and not through the link. In the dangling row this
    // fails if writing the copy created the file.
    QCOMPARE(QFileInfo::exists(victim), targetExists);
    if (targetExists)
        QCOMPARE(readAll(victim), QByteArray("export PATH\n"));
    QVERIFY(log.hasStart(QStringLiteral("WARN: Sim file: JSON copy not written: ")));
    // The general warning would also fit other write failures. The owner's number in the text
    // shows that the copy was refused because of whose link it is.
    QVERIFY2(log.lines.join(u'\n').contains(
                 QStringLiteral("a symbolic link owned by user %1").arg(GlintarTest::kOtherUser)),
             qPrintable(log.lines.join(u'\n')));
}

void TestSimFiles::bundledFilesLoad_data()
{
    QTest::addColumn<QString>("file");
    const QDir bundled(QStringLiteral(BUNDLED_SIMFILES));
    const QStringList names = bundled.entryList({QStringLiteral("*.sim")}, QDir::Files, QDir::Name);
    // The tree always holds them: none found is a wrong folder, not a machine without them.
    QVERIFY2(!names.isEmpty(), BUNDLED_SIMFILES);
    // One row per file, named after it, so a failure tells which bundled file is at fault.
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << bundled.filePath(name);
}

void TestSimFiles::bundledFilesLoad()
{
    QFETCH(QString, file);
    QTemporaryDir dir; // a text-form file writes its copy beside it
    // Keeps the file's own name, since the name of the JSON copy is derived from it.
    const QString copy = dir.filePath(QFileInfo(file).fileName());
    QVERIFY(QFile::copy(file, copy));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QString reason;
    QVERIFY2(unit->files().SimulatorLoad(copy, false, &reason),
             qPrintable(reason + QLatin1Char('\n') + log.lines.join(QLatin1Char('\n'))));
    QVERIFY(!unit->GLMenus().isEmpty());
    // A truncated file still loads and returns true, so the result above would not reveal one.
    QVERIFY(!log.hasStart(QStringLiteral("WARN: Sim file truncated")));
    // Every listed control number below the layout codes has its record, and a menu lists a
    // control once (a second entry draws a second widget of it on the same page).
    for (const GLMenuPtr &menu : unit->GLMenus()) {
        // Made anew for each menu: two menus may list the same control, but one menu may not list
        // it twice.
        QSet<qint64> listed;
        for (qint64 n : menu->controlNumbers) {
            const QString where = menu->menuName + QLatin1Char(' ') + QString::number(n);
            // The range check comes before the cast to an index, which would turn a negative
            // number into a huge one. Numbers from 200 up are not asked for a record here.
            if (n >= 0 && n < 200)
                QVERIFY2(unit->GLControls()[std::size_t(n)], qPrintable(where));
            // Layout codes place no control, so a page may repeat them: two new rows, 252 to 255
            // being the codes, are no duplicate, while control 5 listed twice is.
            const bool layoutCode = n >= 252 && n <= 255; // new row and the three gaps
            QVERIFY2(layoutCode || !listed.contains(n), qPrintable(where + QStringLiteral(" listed twice")));
            listed.insert(n);
        }
    }
}

GLINTAR_TEST_GUILESS_MAIN(TestSimFiles)
#include "tst_simfiles.moc"
