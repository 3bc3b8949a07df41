// Settings files: the lines as written and read, saving a unit through the dialogs, and a load's
// checks, refusals and the queue it hands to the replay.

#include "FilesTestSupport.h"
#include "GlintarVersion.h"
#include "device/files/SettingsFile.h"
#include "device/model/GLMenuPage.h"
#include "support/FileSizeLimitedChild.h"
#include "support/Sanitizers.h"
#include "support/UnitSetup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace FilesTest;
using SettingsFile::ControlLine;

// Needed to use the enum as the type of a test data column; Qt wants the macro outside any
// namespace.
Q_DECLARE_METATYPE(ControlLine::Kind)

namespace {

// Stands in for the widget of a menu and just remembers where it was put, so a test can read
// whether a load has moved the page out of view.
class FakePage : public QObject, public GLMenuPage {
public:
    int top = GLMenu::kPageTopShown;
    int pageTop() const override { return top; }
    void setPageTop(int t) override { top = t; }
    void menuListChanged() override {}
};

// The header as the current version writes it, built from the version constants so that a new
// version or build number does not break the expected files.
const QString kHeader =
    SettingsFile::headerLine(QString::fromLatin1(GlintarVersion::kShortVersion), GlintarVersion::kBuild);

// A unit whose panel is built, in the run state, with two menus on fake pages.
struct LoadedUnit {
    std::shared_ptr<Glintar> unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    FakePage page0, page1;
    LoadedUnit()
    {
        // These three texts are what the settings files in the tests are compared with: the model
        // decides whether a file fits, the version whether the user is asked, the name whether the
        // unit is renamed.
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.name = QStringLiteral("Studio A");
            identity.modelNumber = QStringLiteral("GL-100");
            identity.swVersion = QStringLiteral("1.4");
        });
        // Loading needs a built panel; notReadyUnitIsLeftAlone sets this back to 0 to see the load
        // do nothing.
        GlintarTest::setUp(
            *unit, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
        GlintarTest::setUp(*unit, CommState::Refresh);
        unit->SetGLControl(0, makeControl(0, QStringLiteral("Gain"), 4, -3));
        unit->SetGLControl(5, makeControl(5, QStringLiteral("Label"), 10, 0, QStringLiteral("Cam, str:1")));
        unit->SetGLControl(9, makeControl(9, QStringLiteral("Go"), 9, 1));
        unit->SetGLControl(200, makeControl(200, QStringLiteral("Last"), 4, 12));
        // The first number past the last one a settings file holds. It has a value of its own so
        // that it would show up if it were saved.
        unit->SetGLControl(201, makeControl(201, QStringLiteral("Hidden"), 4, 99));
        // Flags are cleared here and for the menus below, so one found set later in a test was set
        // by the load.
        for (auto &c : unit->GLControls())
            if (c)
                c->dirty = false;
        // The menus point at pages that are members of this struct, so those addresses must hold
        // for its lifetime. QObject cannot be copied or moved, which keeps the struct from being
        // copied or moved as well.
        makeMenu(unit, QStringLiteral("Video"), {0, 5})->content = &page0;
        makeMenu(unit, QStringLiteral("Misc"), {9, 200, 201})->content = &page1;
        for (auto &m : unit->GLMenus())
            m->dirty = false;
    }
};

// Ends every line with CR LF, the last one too, as the save does; savesEveryControlUpTo200
// compares whole files with it. Latin-1 is enough for the texts passed in and gives é the same
// byte as Windows-1252.
QByteArray settingsFile(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// The queue as text: "1a 00 fffd 00" for a set value, "1d 05 'text'" for a set string.
QStringList queueText(const Glintar &unit)
{
    QStringList out;
    for (const QByteArray &e : unit.link().userSetControlQueue()) {
        // A value entry is command, control number, high byte, low byte: 1a 00 ff fd joins to
        // 0xfffd, which as a signed 16-bit number is -3, so the line reads "value 0 -3". Anything
        // else is taken as a text, read from byte 2 up to the first zero byte.
        if (quint8(e.at(0)) == 0x1A)
            out << QStringLiteral("value %1 %2")
                       .arg(quint8(e.at(1)))
                       .arg(qint16((quint8(e.at(2)) << 8) | quint8(e.at(3))));
        else
            out << QStringLiteral("text %1 %2")
                       .arg(quint8(e.at(1)))
                       .arg(QString::fromUtf8(e.mid(2).constData()));
    }
    return out;
}

} // namespace

// A save or load runs its real dialog flow here: ScriptedDialogs gives the answers and records
// what was shown, and LoadedUnit supplies a unit that is ready. The results are read from the
// file, the queues, the page positions and the state.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void parsesControlLines_data();
    void parsesControlLines();
    void readsHeader_data();
    void readsHeader();
    void savesEveryControlUpTo200();
    void saveCancelledWritesNothing();
    void saveOnFullDiskWarnsAndKeepsOldFile();
    void saveRoundTripsUnitTexts();
    void refusals_data();
    void refusals();
    void queuesFileInOrder();
    void renamesOnlyOnRealDifference_data();
    void renamesOnlyOnRealDifference();
    void notReadyUnitIsLeftAlone_data();
    void notReadyUnitIsLeftAlone();
    void loadsAsManyChangesAsTheQueueTakes_data();
    void loadsAsManyChangesAsTheQueueTakes();
    void skippedLinesAreLoggedOncePerKind_data();
    void skippedLinesAreLoggedOncePerKind();
    void blankLinesCostAPlainPass();
};

// The text column holds what follows the marker; the zeros in the Skip rows are fillers that are
// not compared.
void TestSettingsFile::parsesControlLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ControlLine::Kind>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    using K = ControlLine::Kind;
    QTest::newRow("value") << "12,-3" << K::Value << 12 << -3 << QString();
    QTest::newRow("fractions cut") << "7.9,3.7" << K::Value << 7 << 3 << QString();
    // Values keep their low 16 bits: 70000 - 65536 = 4464.
    QTest::newRow("value past 16 bits") << "3,70000" << K::Value << 3 << 4464 << QString();
    // The first comma and the marker right after it split the line; later commas and markers
    // belong to the text.
    QTest::newRow("text whole") << "5,str:a,b,str:c" << K::Text << 5 << 0 << "a,b,str:c";
    QTest::newRow("marker any case") << "5,STR:x" << K::Text << 5 << 0 << "x";
    // An empty text is a real setting, the one that clears a label, so it must not be taken for a
    // broken line.
    QTest::newRow("empty text") << "5,str:" << K::Text << 5 << 0 << "";
    QTest::newRow("empty line") << "" << K::Skip << 0 << 0 << QString();
    QTest::newRow("no comma") << "17" << K::Skip << 0 << 0 << QString();
    // Slots run from 0 to 255; this row and the next are the first numbers past either end.
    QTest::newRow("number 256") << "256,1" << K::Skip << 0 << 0 << QString();
    QTest::newRow("number -1") << "-1,1" << K::Skip << 0 << 0 << QString();
}

void TestSettingsFile::parsesControlLines()
{
    QFETCH(QString, line);
    QFETCH(ControlLine::Kind, kind);
    QFETCH(int, number);
    QFETCH(int, value);
    QFETCH(QString, text);
    const ControlLine parsed = SettingsFile::parseControlLine(line);
    QCOMPARE(parsed.kind, kind);
    // For a skipped line the parser owes a reason and nothing more, since the load tells the
    // user's log why the line was left out.
    if (kind == ControlLine::Kind::Skip) {
        QVERIFY(!parsed.skipReason.isEmpty());
        return;
    }
    QCOMPARE(parsed.number, number);
    QCOMPARE(int(parsed.value), value);
    QCOMPARE(parsed.text, text);
}

// The lines are header, name, model number and software version, in that order; control lines
// follow.
void TestSettingsFile::readsHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("model");
    QTest::newRow("ours") << settingsFile({kHeader, QStringLiteral("N"), QStringLiteral("GL-100"),
                                           QStringLiteral("1.4")})
                          << true << "GL-100";
    // Recognition needs just the opening words, in any case. What follows on that line may differ,
    // so files of other versions are accepted.
    QTest::newRow("any case, any rest") << QByteArray("sAVED bY gLINTAR 1.0\nN\nM\n") << true << "M";
    // One leading blank makes the header invalid, yet the other lines are still read: validity is
    // a flag, not a reason to stop.
    QTest::newRow("not at start") << QByteArray(" Saved by Glintar\nN\nM\n") << false << "M";
    // Lines that are not there read as empty texts, so the caller meets an empty model number and
    // not a failure.
    QTest::newRow("header only") << QByteArray("Saved by Glintar Control") << true << "";
    QTest::newRow("empty file") << QByteArray() << false << "";
}

void TestSettingsFile::readsHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, model);
    const SettingsFile::Contents c = SettingsFile::read(bytes);
    QCOMPARE(c.headerValid, valid);
    QCOMPARE(c.savedModelNumber, model);
}

// Saves over a larger file and compares the result whole: the four head lines, then the controls
// by rising number up to 200. A do-it button is written like any value, and 201 is left out.
void TestSettingsFile::savesEveryControlUpTo200()
{
    QTemporaryDir dir;
    LoadedUnit u;
    // The count of 15 carries the text past its zero byte; without it the string would end at
    // "Injected". CR, LF and zero each come out as one blank, since a line end inside a text would
    // start a new line in the file.
    u.unit->GLControls()[5]->controlString = QString::fromUtf16(u"Cam\r\nInjected\0x", 15);
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("s.glm"));
    // Longer than the new content, so any rest of the old file would show in the comparison.
    QVERIFY(writeAll(dialogs.savePath, QByteArray(5000, 'z'))); // replaced whole
    u.unit->files().SettingsSave();

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Save Settings"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Save the current settings for Studio A"));
    QCOMPARE(dialogs.shown[0].suggested, QStringLiteral("Studio A saved settings.glm"));
    QCOMPARE(dialogs.shown[0].filter, QStringLiteral("Glintar Settings File"));
    QCOMPARE(
        readAll(dialogs.savePath),
        settingsFile({kHeader, QStringLiteral("Studio A"), QStringLiteral("GL-100"), QStringLiteral("1.4"),
                      QStringLiteral("0,-3"), QStringLiteral("5,str:Cam  Injected x"), QStringLiteral("9,1"),
                      QStringLiteral("200,12")}));
    QVERIFY(kHeader.startsWith(QStringLiteral("Saved by Glintar Control, Version: ")));
}

// With no savePath set the scripted dialog acts as cancelled. One dialog shown means that
// cancelling is not reported as a failed write.
void TestSettingsFile::saveCancelledWritesNothing()
{
    QTemporaryDir dir;
    LoadedUnit u;
    ScriptedDialogs dialogs;
    u.unit->files().SettingsSave();
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The disk fills part-way through the save: the user is told, and the settings file they chose
// to replace is still the one they had.
void TestSettingsFile::saveOnFullDiskWarnsAndKeepsOldFile()
{
    QTemporaryDir dir;
    LoadedUnit u;
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("s.glm"));
    // A complete, valid file with another name and value, so that either a cut or a replaced file
    // would differ from it.
    const QByteArray before = settingsFile({kHeader, QStringLiteral("Old"), QStringLiteral("GL-100"),
                                            QStringLiteral("1.4"), QStringLiteral("0,5")});
    QVERIFY(writeAll(dialogs.savePath, before));
    // The body reports by its return value, and the number tells which check failed: 1 for the
    // dialogs shown, 2 for the wording of the warning, 3 for the missing log line, 0 when all
    // hold.
    const int result = FileSizeLimitedChild::run(40, [&] {
        LogCapture log;
        u.unit->files().SettingsSave();
        if (dialogs.shown.size() != 2 || dialogs.shown[1].kind != QStringLiteral("warn"))
            return 1;
        if (dialogs.shown[1].text != QStringLiteral("The file \"s.glm\" could not be written."))
            return 2;
        return log.hasStart(QStringLiteral("_ERR: Could not write settings file ")) ? 0 : 3;
    });
    QCOMPARE(result, 0);
    QCOMPARE(readAll(dialogs.savePath), before);
    // Hidden files are counted too, so a half-written temporary file left beside the old one would
    // fail here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestSettingsFile::saveRoundTripsUnitTexts()
{
    QTemporaryDir dir;
    LoadedUnit u;
    // Both é and € exist in Windows-1252, so the name alone would not need UTF-8; the label set
    // below does, and the choice is made for the file as a whole.
    GlintarTest::setUp(
        *u.unit, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Caf\u00e9 \u20ac"); });
    u.unit->GLControls()[5]->controlString = QStringLiteral("\u00c3\u00a9 \u2713"); // no Windows-1252 form
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("s.glm"));
    u.unit->files().SettingsSave();
    // Read back by the loader's own function, which has to find the encoding from the bytes; wrong
    // detection would garble name and label alike.
    const SettingsFile::Contents c = SettingsFile::read(readAll(dialogs.savePath));
    QCOMPARE(c.savedName, u.unit->identity().name);
    QVERIFY(c.controlLines.toList().contains(QStringLiteral("5,str:\u00c3\u00a9 \u2713")));
}

// An empty kind means that no dialog follows the open dialog; otherwise kind and message describe
// the second one.
void TestSettingsFile::refusals_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the open dialog is cancelled
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString f = QStringLiteral("The file \"s.glm\"");
    QTest::newRow("cancelled") << QByteArray() << QString() << QString();
    QTest::newRow("no header") << QByteArray("Settings\nStudio A\nGL-100\n1.4\n0,1\n") << "warn"
                               << f + QStringLiteral(" is not a valid Glintar Saved Settings File.");
    // The header is valid but the model number is empty, so the message has nothing between "for
    // a" and the comma.
    QTest::newRow("header only") << QByteArray("Saved by Glintar") << "warn"
                                 << f + QStringLiteral(" is for a , and cannot be used with this GL-100");
    // The model is checked before the version and is refused with no question asked.
    QTest::newRow("other model")
        << settingsFile({kHeader, QStringLiteral("Studio A"), QStringLiteral("GL-900"), QStringLiteral("1.4"),
                         QStringLiteral("0,1")})
        << "warn" << f + QStringLiteral(" is for a GL-900, and cannot be used with this GL-100");
    // "gl-100" gets past the model check because case is ignored there, so the question about the
    // version is reached. The scripted answer is No, as refusals() does not set answerYes.
    QTest::newRow("other version, No")
        << settingsFile({kHeader, QStringLiteral("Studio A"), QStringLiteral("gl-100"), QStringLiteral("2.0"),
                         QStringLiteral("0,1")})
        << "ask"
        << f + QStringLiteral(" has a different software version than the selected Glintar. "
                              "Loading these settings could have "
                              "unexpected results. Do you want to proceed?");
}

// Room is counted in changes that have to be sent, not in lines: do-it buttons are free, and
// changes still waiting take up places.
void TestSettingsFile::loadsAsManyChangesAsTheQueueTakes_data()
{
    QTest::addColumn<int>("waiting");     // changes in the queue before the load
    QTest::addColumn<int>("valueLines");  // lines that queue a change
    QTest::addColumn<int>("buttonLines"); // do-it button lines, which queue none
    QTest::addColumn<bool>("loads");
    const int room = int(GlintarLinkQueues::kMaxUserSetControls);
    QTest::newRow("as many as the queue takes") << 0 << room << 0 << true;
    QTest::newRow("and do-it button lines besides") << 0 << room << 5000 << true;
    QTest::newRow("one more") << 0 << room + 1 << 0 << false;
    QTest::newRow("a change waits already") << 1 << room << 0 << false;
    // 1000 waiting and 25 more must exceed the limit, while the 1000 must fit. The row therefore
    // holds for a limit from 1000 to 1024 and needs new numbers if the constant leaves that range.
    QTest::newRow("most of the queue waits") << 1000 << 25 << 0 << false;
    // Each line is 0,1 with CR LF, five bytes, so 830000 of them make 4,150,000 bytes, just under
    // 4 MiB.
    QTest::newRow("a file of small lines to its bound") << 0 << 830000 << 0 << false;
}

// The replay starts on the whole file or not at all: a file of more changes than the queue has
// room for is refused before anything changes.
void TestSettingsFile::loadsAsManyChangesAsTheQueueTakes()
{
    QFETCH(int, waiting);
    QFETCH(int, valueLines);
    QFETCH(int, buttonLines);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    LoadedUnit u;
    // Fills the queue by the same call a user's change makes, so the load meets changes that are
    // really waiting.
    for (int i = 0; i < waiting; ++i)
        u.unit->SetControl(0, 1, QVariant(), 0);
    ScriptedDialogs dialogs;
    dialogs.openPath = dir.filePath(QStringLiteral("s.glm"));
    QStringList lines{kHeader, QStringLiteral("Studio A"), QStringLiteral("GL-100"), QStringLiteral("1.4")};
    for (int i = 0; i < valueLines; ++i)
        lines << QStringLiteral("0,1");
    for (int i = 0; i < buttonLines; ++i)
        lines << QStringLiteral("9,1");
    QVERIFY(writeAll(dialogs.openPath, settingsFile(lines)));
    LogCapture log;
    u.unit->files().SettingsLoad();
    if (loads) {
        // The button lines are missing from the sum: they were read and accepted but put nothing
        // into the queue.
        QCOMPARE(u.unit->link().userSetControlQueue().size(), waiting + valueLines);
        QCOMPARE(u.unit->stateMachine().commControlState(), CommState::SendQueuedChange);
        QCOMPARE(dialogs.shown.size(), 1);
        return;
    }
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(1).kind, QStringLiteral("warn"));
    // The message names the room there is: the whole queue, or what earlier changes leave of it.
    const QString holds = QStringLiteral("The file \"s.glm\" holds %1 settings, ").arg(valueLines);
    // With nothing waiting the limit itself is named; otherwise the number waiting and the room
    // left. With 1000 waiting, 25 lines and a limit of 1000 + n, it says 25 settings, 1000 earlier
    // changes and room for n.
    QCOMPARE(dialogs.shown.at(1).text,
             waiting == 0
                 ? holds + QStringLiteral("more than a Glintar can take at once (%1).")
                               .arg(GlintarLinkQueues::kMaxUserSetControls)
                 : holds + QStringLiteral("more than the Glintar can take now: %1 earlier changes still "
                                          "wait to be sent, which leaves room for %2.")
                               .arg(waiting)
                               .arg(GlintarLinkQueues::kMaxUserSetControls - waiting));
    QVERIFY(log.hasStart(QStringLiteral("_ERR: Could not load settings file ")));
    // The earlier changes are still there and nothing was added; the state, the page and the dirty
    // flag below show that the refusal came before the first step of the replay.
    QCOMPARE(u.unit->link().userSetControlQueue().size(), waiting);
    QCOMPARE(u.unit->stateMachine().commControlState(), CommState::Refresh);
    QCOMPARE(u.page0.top, GLMenu::kPageTopShown);
    QVERIFY(!u.unit->GLControls()[0]->dirty);
}

// Each row gives lines of one kind and the single message expected for them: the first line in
// full, the total, and up to two further lines as samples.
void TestSettingsFile::skippedLinesAreLoggedOncePerKind_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("logged"); // the one line for them all
    const QStringList noComma(200000, QStringLiteral("17"));
    QTest::newRow("lines without a comma")
        << noComma
        << QStringLiteral("WARN: Settings line skipped, no \",\" in line: 17 (200000 lines of this kind in "
                          "all; also: 17 | 17)");
    // The 200 bytes held back leave room for the head lines. The message shows 80 characters and
    // an ellipsis, and no count, as there is just one such line.
    const QString longLine(4 * 1024 * 1024 - 200, QLatin1Char('x'));
    QTest::newRow("one line of 4 MiB") << QStringList{longLine}
                                       << QStringLiteral("WARN: Settings line skipped, no \",\" in line: ") +
                                              QString(80, QLatin1Char('x')) + QChar(0x2026);
    // Four lines are counted but three are quoted: 300,1 leads, -1,2 and 256,3 are the samples,
    // and 999,4 appears in the total alone.
    QTest::newRow("numbers out of range")
        << QStringList{QStringLiteral("300,1"), QStringLiteral("-1,2"), QStringLiteral("256,3"),
                       QStringLiteral("999,4")}
        << QStringLiteral("WARN: Settings line skipped, control number out of range: 300,1 (4 lines of this "
                          "kind in all; also: -1,2 | 256,3)");
    // Both numbers are in range but their slots are empty. They count as one kind although the
    // control differs, and the message names the first.
    QTest::newRow("controls the unit does not have")
        << QStringList{QStringLiteral("42,3"), QStringLiteral("43,1")}
        << QStringLiteral(
               "WARN: Settings line skipped, no control 42: 42,3 (2 lines of this kind in all; also: "
               "43,1)");
    // é takes two bytes in UTF-8, so the 36 bytes a message carries hold 18 of the 50. In the file
    // it is the single byte E9, and a run of those is not valid UTF-8, so it is read as
    // Windows-1252.
    const QString cut(18, QChar(0xE9));
    QTest::newRow("texts longer than a message carries")
        << QStringList(1000, QStringLiteral("5,str:") + QString(50, QChar(0xE9)))
        << QStringLiteral("WARN: SetControl() text cut to 36 bytes: ") + cut +
               QStringLiteral(" (1000 lines of this kind in all; also: ") + cut + QStringLiteral(" | ") +
               cut + QLatin1Char(')');
    // Empty lines have nothing to quote, so their message carries the total without samples.
    QTest::newRow("empty lines") << QStringList(300000, QString())
                                 << QStringLiteral(
                                        "WARN: Settings line skipped, empty line (300000 empty lines "
                                        "in all)");
}

// A file of millions of lines that cannot be applied, of one very long one, or of texts that are
// cut, is told in one short line per kind, beginning as the first such line alone is told.
void TestSettingsFile::skippedLinesAreLoggedOncePerKind()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    LoadedUnit u;
    ScriptedDialogs dialogs;
    dialogs.openPath = dir.filePath(QStringLiteral("s.glm"));
    QVERIFY(writeAll(dialogs.openPath,
                     settingsFile(QStringList{kHeader, QStringLiteral("Studio A"), QStringLiteral("GL-100"),
                                              QStringLiteral("1.4"), QStringLiteral("0,1")} +
                                  lines)));
    LogCapture log;
    u.unit->files().SettingsLoad();
    // value(0) gives an empty string if the queue is empty, so a load that failed shows as a
    // mismatch and not as an index out of range.
    QCOMPARE(queueText(*u.unit).value(0), u"value 0 1"_s); // the good line is loaded
    // Other log lines of the load are left out; comparing the whole list then proves that there
    // was one message and no second of the kind.
    QStringList told;
    for (const QString &line : std::as_const(log.lines))
        if (line.contains(u"Settings line skipped"_s) || line.contains(u"text cut"_s))
            told << line;
    QCOMPARE(told, QStringList{logged});
}

// Whatever the reason for the refusal, the end is the same: refresh state, empty queues, page in
// view, nothing marked dirty.
void TestSettingsFile::refusals()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    LoadedUnit u;
    // any state: a refusal puts the unit back into its refresh loop
    GlintarTest::setUp(*u.unit, CommState::AwaitRefresh);
    ScriptedDialogs dialogs;
    // With no file the path stays empty, which the scripted open dialog treats as cancelled.
    if (!file.isEmpty()) {
        dialogs.openPath = dir.filePath(QStringLiteral("s.glm"));
        QVERIFY(writeAll(dialogs.openPath, file));
    }
    u.unit->files().SettingsLoad();
    QCOMPARE(dialogs.shown.at(0).kind, QStringLiteral("open"));
    QCOMPARE(dialogs.shown.at(0).title, QStringLiteral("Load a Glintar Settings File\u2026"));
    QCOMPARE(dialogs.shown.at(0).filter, QStringLiteral("Glintar Settings File"));
    // The count also shows that a refusal is told once and that a cancelled dialog is followed by
    // silence.
    QCOMPARE(dialogs.shown.size(), kind.isEmpty() ? 1 : 2);
    if (!kind.isEmpty()) {
        QCOMPARE(dialogs.shown.at(1).kind, kind);
        QCOMPARE(dialogs.shown.at(1).text, message);
    }
    QCOMPARE(u.unit->stateMachine().commControlState(), CommState::Refresh);
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
    QVERIFY(u.unit->link().messageQueue().isEmpty());
    QCOMPARE(u.page0.top, GLMenu::kPageTopShown);
    QVERIFY(!u.unit->GLMenus()[0]->dirty && !u.unit->GLControls()[0]->dirty);
}

// One file with all cases mixed: values, a text, a do-it button, a control set twice, and lines
// that cannot be applied. The version differs, so the load passes through the question first.
void TestSettingsFile::queuesFileInOrder()
{
    QTemporaryDir dir;
    LoadedUnit u;
    ScriptedDialogs dialogs;
    dialogs.answerYes = true; // the software version differs; the user goes on
    dialogs.openPath = dir.filePath(QStringLiteral("s.glm"));
    QVERIFY(writeAll(
        dialogs.openPath,
        settingsFile({kHeader, QStringLiteral("STUDIO a"), QStringLiteral("GL-100"), QStringLiteral("1.5"),
                      QStringLiteral("200,7"), QStringLiteral("0,-20"), QStringLiteral(""),
                      QStringLiteral("9,1"), QStringLiteral("5,str:x,str:y"), QStringLiteral("17"),
                      QStringLiteral("300,1"), QStringLiteral("42,3"), QStringLiteral("0,5.9")})));
    LogCapture log;
    u.unit->files().SettingsLoad();

    // The order is that of the file, not of the numbers, and control 0 stays in twice, so the last
    // value wins when they are sent. The text keeps everything after the first marker, 5.9 is cut
    // to 5, and button 9 queues nothing.
    QCOMPARE(queueText(*u.unit),
             (QStringList{u"value 200 7"_s, u"value 0 -20"_s, u"text 5 x,str:y"_s, u"value 0 5"_s}));
    QCOMPARE(u.unit->stateMachine().commControlState(), CommState::SendQueuedChange);
    QVERIFY(u.unit->link().messageQueue().isEmpty()); // names differ only in case: no rename
    // Every page waits out of view for the unit's answers; the do-it button is marked too.
    QCOMPARE(u.page0.top, GLMenu::kPageTopParked);
    QCOMPARE(u.page1.top, GLMenu::kPageTopParked);
    QVERIFY(u.unit->GLMenus()[0]->dirty && u.unit->GLMenus()[1]->dirty);
    QVERIFY(u.unit->GLControls()[0]->dirty && u.unit->GLControls()[5]->dirty &&
            u.unit->GLControls()[9]->dirty);
    // 201 is not in the file and so waits for no answer; marking it would leave it dirty without
    // cause.
    QVERIFY(!u.unit->GLControls()[201]->dirty);
    // The four lines that cannot be applied are named.
    QCOMPARE(int(std::count_if(log.lines.begin(), log.lines.end(),
                               [](const QString &l) {
                                   // They are the empty line, 17 with no comma, 300,1 out of
                                   // range, and 42,3 with no such control. Being of four kinds,
                                   // they give a message each.
                                   return l.startsWith(QStringLiteral("WARN: Settings line skipped"));
                               })),
             4);
}

// The unit is called "Studio A". Case is ignored in the comparison, so the second row sends
// nothing.
void TestSettingsFile::renamesOnlyOnRealDifference_data()
{
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("same") << "Studio A" << false;
    QTest::newRow("case only") << "studio a" << false;
    QTest::newRow("other") << "Studio B" << true;
}

void TestSettingsFile::renamesOnlyOnRealDifference()
{
    QFETCH(QString, savedName);
    QFETCH(bool, renamed);
    QTemporaryDir dir;
    LoadedUnit u;
    ScriptedDialogs dialogs;
    dialogs.openPath = dir.filePath(QStringLiteral("s.glm"));
    QVERIFY(writeAll(dialogs.openPath, settingsFile({kHeader, savedName, QStringLiteral("GL-100"),
                                                     QStringLiteral("1.4"), QStringLiteral("0,1")})));
    u.unit->files().SettingsLoad();
    // A rename travels in the message queue, apart from the control changes, so its size tells
    // whether one was asked for.
    QCOMPARE(u.unit->link().messageQueue().size(), renamed ? 1 : 0);
    // The message is the byte 09, the name and a closing zero byte; the length 9 covers the first
    // byte and the eight characters of "Studio B".
    if (renamed)
        QCOMPARE(u.unit->link().messageQueue().at(0), QByteArray("\x09Studio B", 9) + '\0');
    QCOMPARE(u.unit->stateMachine().commControlState(),
             CommState::SendQueuedChange);                         // the replay state wins over the rename's
    QCOMPARE(u.unit->identity().name, QStringLiteral("Studio A")); // the unit's answer renames it
}

// Two reasons to do nothing, each tested with the other absent: a panel that is not built, and a
// unit in its firmware state although the panel is there.
void TestSettingsFile::notReadyUnitIsLeftAlone_data()
{
    QTest::addColumn<int>("interfaceStatus");
    QTest::addColumn<int>("state");
    QTest::newRow("panel not built") << 0 << 14;
    QTest::newRow("firmware") << 1 << int(CommState::Firmware);
}

void TestSettingsFile::notReadyUnitIsLeftAlone()
{
    QFETCH(int, interfaceStatus);
    QFETCH(int, state);
    LoadedUnit u;
    GlintarTest::setUp(*u.unit, [&](GlintarStateMachine::Connection &connection) {
        connection.interfaceStatus = interfaceStatus;
    });
    GlintarTest::setUp(*u.unit, CommState(state));
    ScriptedDialogs dialogs;
    // Set so that an open dialog, if one did appear, would be answered and not cancelled.
    dialogs.openPath = QStringLiteral("/nonexistent.glm");
    u.unit->files().SettingsLoad();
    // The check comes before the dialog: the user is not asked for a file that could not be used.
    QVERIFY(dialogs.shown.isEmpty());
    // Unlike a refusal, which ends in Refresh, this leaves the state as it was; moving a unit out
    // of its firmware state here would break into that work.
    QCOMPARE(u.unit->stateMachine().commControlState(), CommState(state));
}

// A file of blank lines loads in about the time one plain pass over it takes (read, decode, walk
// the lines): measured side by side, alternating, the median of each. The load used to take four
// times as long, in two passes of a string per line; the bound leaves a busy machine room.
void TestSettingsFile::blankLinesCostAPlainPass()
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.openPath = dir.filePath(QStringLiteral("blank.glm"));
    QByteArray bytes =
        settingsFile({kHeader, QStringLiteral("Studio A"), QStringLiteral("GL-100"), QStringLiteral("1.4")});
    // Fills the file up to 4 MiB less 1 KiB, which is 4,193,280 bytes. Every added byte is a line
    // end and so one empty line, well over four million of them.
    bytes += QByteArray(4 * 1024 * 1024 - 1024 - bytes.size(), '\n');
    QVERIFY(writeAll(dialogs.openPath, bytes));
    std::vector<qint64> load, plain;
    for (int run = 0; run < 7; ++run) {
        // A new unit for each run, because a load leaves the unit in the replay state and the next
        // run has to start from Refresh.
        LoadedUnit u;
        QElapsedTimer t;
        t.start();
        u.unit->files().SettingsLoad();
        load.push_back(t.nsecsElapsed());
        // Blank lines are skipped, not refused: the load still goes through to the replay, so the
        // time measured is that of a complete load.
        QCOMPARE(u.unit->stateMachine().commControlState(), CommState::SendQueuedChange);
        t.restart();
        const SettingsFile::Contents file = SettingsFile::read(readAll(dialogs.openPath));
        // Counting gives the walk a result that is used, so it cannot be optimised away, and the
        // check below confirms that the lines were really visited.
        qsizetype lines = 0;
        for (const QString &line : file.controlLines)
            lines += line.isEmpty() ? 1 : 0;
        plain.push_back(t.nsecsElapsed());
        QVERIFY(lines > 4000000);
    }
    // Sorted so that index 3 of the seven times is the median; a single run slowed by other work
    // on the machine does not move it.
    std::sort(load.begin(), load.end());
    std::sort(plain.begin(), plain.end());
    // A ratio and not a time limit, so the bound does not depend on how fast the machine is.
    const double ratio = double(load[3]) / double(plain[3]);
    // Under the address sanitizer the load's own code runs unoptimised and checked while the
    // plain pass is mostly the library's: the ratio grows by the sanitizer's slowdown.
    QVERIFY2(ratio < 2.5 * GlintarTest::kSlowdown, qPrintable(QStringLiteral("load %1 ms, plain pass %2 ms")
                                                                  .arg(double(load[3]) / 1e6)
                                                                  .arg(double(plain[3]) / 1e6)));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
