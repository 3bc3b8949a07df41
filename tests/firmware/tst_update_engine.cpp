// The update state machine on its own, behind its interfaces: download progress, pause lengths,
// the reappearance and loss of the target in each state, the end of the script on a broken
// firmware section, and Cancel leaving nothing of the update behind.

#include "device/Glintar.h"
#include "firmware/ProgramFirmware.h"
#include "support/FirmwareDoubles.h"
#include "support/LogCapture.h"
#include "support/UnitSetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace FirmwareTest;

namespace {

// Test bench for one update: a simulated unit, a hand-driven clock and recording doubles around a
// real ProgramFirmware. Tests put a script and a state in directly, make one call into the engine,
// then read the state, the window, the registry calls and the log. Member order matters, since
// destruction runs backwards: firmware goes before the doubles and the clock it points to, and
// capture goes before the log it writes to. The lambdas given to the environment hold this, so an
// Engine has to stay where it was built.
struct Engine {
    ManualTime time;
    RecordingRegistry registry;
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    std::shared_ptr<AnsweringAsk> ask = std::make_shared<AnsweringAsk>();
    QStringList log;
    GlintarTest::LogCapture capture{log};
    UnitContext units; // the clock below; every other service the default
    std::shared_ptr<Glintar> unit = Glintar::create(units, nullptr); // simulated: sends nothing
    std::unique_ptr<ProgramFirmware> firmware;
    QTemporaryDir dir;

    Engine()
    {
        units.setClock(&time);
        ProgramFirmwareEnvironment env;
        env.registry = &registry;
        env.ask = ask;
        // The same window is handed out for each request, so a test can still inspect it after a
        // second Init or after Cancel.
        env.makeWindow = [this](ProgramFirmware &) { return window; };
        // Deferred work goes to the manual time instead of an event loop, so it depends on the
        // test and not on real time.
        env.defer = [this](int ms, std::function<void()> fn) { time.defer(ms, std::move(fn)); };
        env.tempFolder = dir.path();
        firmware = std::make_unique<ProgramFirmware>(std::move(env));
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.hasWrenlet = true; }); // no caution
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.serialNumber = QStringLiteral("SN1");
            identity.name = QStringLiteral("Unit");
        });
        // Init comes after the identity is filled in because it takes the target serial number and
        // the window title from it. It also leaves "SelectGlintar" and "hide" in the registry,
        // which is why tests of later registry calls clear the list first.
        firmware->Init(*unit, QString());
    }
    // Replaces the script with parsed lines and points at the first step, without going through a
    // software file or StartUpdate. The state is left alone, so the caller sets it afterwards.
    void script(std::initializer_list<const char *> lines)
    {
        firmware->Script.clear();
        for (const char *line : lines) {
            ProgramStep step;
            QVERIFY(step.stringToStep(QString::fromLatin1(line)));
            firmware->Script << step;
        }
        firmware->CurrentStep = 0;
    }
    // Matches a whole log entry, not a part of one, so the text has to include its prefix, such as
    // "_ERR: ".
    [[nodiscard]] bool logged(const QString &text) const { return log.contains(text); }
};

} // namespace

class TestUpdateEngine : public QObject {
    Q_OBJECT

private slots:
    void downloadProgress_data();
    void downloadProgress();
    void errorStatusWaitsThenResumes();
    void pauseLength_data();
    void pauseLength();
    void hugePauseArgument_data();
    void hugePauseArgument();
    void reappearanceAndLoss_data();
    void reappearanceAndLoss();
    void brokenSectionEndsTheScript();
    void cancelLeavesNothingBehind();
    void initAndStart();
};

void TestUpdateEngine::downloadProgress_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("bars");
    QTest::newRow("25 lines") << 25
                              << QStringList{u"0 of 24 complete"_s, u"10 of 24 complete"_s,
                                             u"20 of 24 complete"_s}
                              << QList<int>{0, 41, 83};
    QStringList texts;
    QList<int> bars;
    // Stops at 990, the last multiple of ten below 999, which makes 100 reports; the final bar
    // value is 99000 / 999 = 99.
    for (int i = 0; i <= 990; i += 10) {
        texts << QStringLiteral("%1 of 999 complete").arg(i);
        bars << i * 100 / 999;
    }
    QTest::newRow("1000 lines") << 1000 << texts << bars;
}

void TestUpdateEngine::downloadProgress()
{
    QFETCH(int, lines);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, bars);
    Engine e;
    e.script({"hexdump", "endscript"});
    for (int i = 0; i < lines; ++i)
        e.firmware->HexLines << QStringLiteral("S1");
    // HexLines is filled by hand here, so the last index has to be set to match it.
    e.firmware->HexLastIndex = lines - 1;
    e.firmware->setUpdateState(10);
    // Acknowledges all lines but the last. Each acknowledgement moves the engine from 10 to 9, and
    // the test sets 10 again in place of a Manager pass.
    for (int i = 0; i < lines - 1; ++i) {
        e.firmware->SRecordAckReceived(*e.unit, 0);
        QCOMPARE(e.firmware->updateState(), 9);
        e.firmware->setUpdateState(10);
    }
    // Compared before the last acknowledgement, because that one clears the progress text.
    QCOMPARE(e.window->progressTexts, texts);
    QCOMPARE(e.window->progressValues, bars);
    // On the last line, status 255 still completes the download: the engine goes to state 7 on the
    // next step and the line index returns to 0. Compare status 2 in the next test, which holds
    // the engine in state 10.
    e.firmware->SRecordAckReceived(*e.unit, 255);
    QCOMPARE(e.window->progressText, QString());
    QCOMPARE(e.firmware->updateState(), 7);
    QCOMPARE(e.firmware->CurrentStep, 1);
    QCOMPARE(e.firmware->sRecordIndex, 0);
}

void TestUpdateEngine::errorStatusWaitsThenResumes()
{
    Engine e;
    e.script({"hexdump", "endscript"});
    e.firmware->HexLines = QStringList{u"S0"_s, u"S1"_s, u"S9"_s};
    e.firmware->HexLastIndex = 2;
    e.firmware->setUpdateState(10);
    // A bad status is logged but does not advance: the state stays 10 and the index stays 0, so
    // the good acknowledgement that follows brings the index to 1 and not 2.
    e.firmware->SRecordAckReceived(*e.unit, 2);
    QCOMPARE(e.firmware->updateState(), 10);
    QVERIFY(e.logged(QStringLiteral("_ERR: S Record Bad Ack Checksum Error")));
    e.firmware->SRecordAckReceived(*e.unit, 0);
    QCOMPARE(e.firmware->updateState(), 9);
    QCOMPARE(e.firmware->sRecordIndex, 1);
    // An erase acknowledgement goes on with the next step whatever the state.
    e.firmware->setUpdateState(10);
    e.firmware->EraseAckReceived(*e.unit);
    QCOMPARE(e.firmware->updateState(), 7);
    QCOMPARE(e.firmware->CurrentStep, 1);
}

// Pauses count 60 ticks a second, so 2.5 s ends on tick 150. Text without a leading number counts
// as 0, while "3s" is read as 3 and ends on tick 180.
void TestUpdateEngine::pauseLength_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("ticks"); // the tick on which the pause ends
    QTest::newRow("2.5 s") << "2.5" << 150;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("no number") << "soon" << 0;
    QTest::newRow("leading number") << "3s" << 180;
}

void TestUpdateEngine::pauseLength()
{
    QFETCH(QString, argument);
    QFETCH(int, ticks);
    Engine e;
    e.script({"pause 1", "endscript"});
    // The argument is replaced after parsing, so the odd texts reach the pause step itself without
    // passing through stringToStep.
    e.firmware->Script[0].argument = argument;
    e.firmware->setUpdateState(7);
    e.firmware->Manager(*e.unit); // starts the pause at tick 0
    QCOMPARE(e.firmware->updateState(), 6);
    QCOMPARE(e.window->status, QStringLiteral("Waiting for ") + argument + QStringLiteral(" seconds"));
    int tick = 0;
    // The limit of 1000 keeps a pause that never ends from hanging the test; it lies well above
    // the longest row, 180.
    for (; tick < 1000 && e.firmware->updateState() == 6; ++tick) {
        if (tick > 0)
            e.time.ms = (tick * 1000 + 59) / 60; // exactly tick / 60 s
        e.firmware->Manager(*e.unit);
    }
    // The loop adds one more after the pass that ends the pause, so the ending tick is one less. A
    // pause of 0 ends in the pass at tick 0 and leaves tick at 1.
    QCOMPARE(tick - 1, ticks);
    QCOMPARE(e.firmware->CurrentStep, 1);
    QCOMPARE(e.window->maximum, 0); // indeterminate again after the pause
}

// A pause argument far past any tick count is held to a bound before it becomes a tick count:
// a huge pause waits (it does not wrap round and end at once), a huge negative one ends at once.
void TestUpdateEngine::hugePauseArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("waits");
    QTest::newRow("1e18 s") << "1e18" << true;
    QTest::newRow("1e300 s") << "1e300" << true;
    // The argument still fits a double, but 60 times it does not, so the overflow comes in the
    // conversion to ticks and not in the parsing.
    QTest::newRow("1e308 s") << "1e308" << true;
    QTest::newRow("1e400 s, past a double") << "1e400" << true;
    QTest::newRow("-1e400 s, past a double") << "-1e400" << false;
    QTest::newRow("1e-400 s, too small for a double") << "1e-400" << false;
    // About 1.9e12 ticks, which is past the range of a 32-bit integer though small for a double.
    QTest::newRow("a thousand years") << "31557600000" << true;
    QTest::newRow("-1e18 s") << "-1e18" << false;
}

void TestUpdateEngine::hugePauseArgument()
{
    QFETCH(QString, argument);
    QFETCH(bool, waits);
    Engine e;
    e.script({"pause 1", "endscript"});
    e.firmware->Script[0].argument = argument;
    e.firmware->setUpdateState(7);
    // At 60 ticks a second this is tick 300, so the end has to be reckoned from the start and not
    // from zero.
    e.time.ms = 5000; // a start past tick 0
    e.firmware->Manager(*e.unit);
    QCOMPARE(e.firmware->updateState(), 6);
    QVERIFY(waits ? e.firmware->pauseEndTicks > e.firmware->pauseStartTicks
                  : e.firmware->pauseEndTicks <= e.firmware->pauseStartTicks);
    for (int tick = 1; tick <= 600 && e.firmware->updateState() == 6; ++tick) {
        e.time.ms = 5000 + tick * 1000; // a second a tick: ten minutes
        e.firmware->Manager(*e.unit);
    }
    QCOMPARE(e.firmware->updateState() == 6, waits);
    QCOMPARE(e.firmware->CurrentStep, waits ? 0 : 1);
    // Percentages worked out over an enormous pause must stay in range too, not just the end tick.
    for (const int percent : e.window->progressValues)
        QVERIFY2(percent >= -1 && percent <= 100, // -1: indeterminate
                 qPrintable(QString::number(percent)));
}

// An afterReacquired equal to state marks a state that does not handle the target coming back, and
// an error is expected then. Reappearance and loss are judged separately: state 19 moves on to 2
// when the target returns, yet logs an error when it is lost. An empty lossLog means only the INFO
// entry is checked.
void TestUpdateEngine::reappearanceAndLoss_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("afterReacquired");
    QTest::addColumn<int>("stepAdvance");
    QTest::addColumn<QString>("lossLog");
    QTest::addColumn<bool>("lossEnables");
    QTest::newRow("reset wait") << 14 << 7 << 1 << "" << false;
    QTest::newRow("waiting for kernel") << 3 << 5 << 0 << "" << false;
    QTest::newRow("after module update")
        << 19 << 2 << 0 << "_ERR: ProgramFirmware.LostCommunication(): Bad!?" << false;
    QTest::newRow("executing") << 7 << 7 << 0 << "_ERR: ProgramFirmware.LostCommunication(): Bad!?" << false;
    QTest::newRow("reset pause")
        << 13 << 13 << 0
        << "_ERR: ProgramFirmware.LostCommunication(): Lost comms during ResetPause, turn "
           "GL Detection on."
        << true;
    QTest::newRow("bootloader wait") << 18 << 18 << 0
                                     << "_ERR: ProgramFirmware.LostCommunication(): Lost comms during "
                                        "WrenletUpdateKBootWait, turn GL Detection on."
                                     << true;
}

void TestUpdateEngine::reappearanceAndLoss()
{
    QFETCH(int, state);
    QFETCH(int, afterReacquired);
    QFETCH(int, stepAdvance);
    QFETCH(QString, lossLog);
    QFETCH(bool, lossEnables);
    {
        Engine e;
        e.script({"reset", "endscript"});
        e.firmware->setUpdateState(state);
        e.firmware->TargetReacquired(*e.unit);
        QCOMPARE(e.firmware->updateState(), afterReacquired);
        QCOMPARE(e.firmware->CurrentStep, stepAdvance);
        if (afterReacquired == state)
            QVERIFY(e.logged(
                QStringLiteral("_ERR: ProgramFirmware.TargetReacquired():Unhandled Reacquisition.")));
    }
    Engine e;
    e.firmware->setUpdateState(state);
    // Drops the calls made by Init, so that only those caused by the loss are compared.
    e.registry.calls.clear();
    e.firmware->LostCommunication();
    QCOMPARE(e.firmware->updateState(), state);
    QVERIFY(e.logged(QStringLiteral("INFO: ProgramFirmware.LostCommunication()")));
    if (!lossLog.isEmpty())
        QVERIFY(e.logged(lossLog));
    QCOMPARE(e.registry.calls, lossEnables ? QStringList{QStringLiteral("on")} : QStringList{});
}

void TestUpdateEngine::brokenSectionEndsTheScript()
{
    Engine e;
    const QString file = e.dir.filePath(QStringLiteral("short.gls"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The hex section holds a single S9 line, and the hexdump step has to refuse it.
    f.write("hexdump\nendscript\nvstart\n3\nend\nstart hex\nS9\nend\n");
    // Closing writes the buffered text to disk before the engine opens the file by its path.
    f.close();
    e.firmware->softwareFile = file;
    e.script({"hexdump", "endscript"});
    e.firmware->setUpdateState(7);
    e.firmware->Manager(*e.unit);
    QCOMPARE(e.firmware->updateState(), 0);
    QVERIFY(e.logged(QStringLiteral("_ERR: Hex file is FAIL")));
    // State 0 also follows a Cancel, so the window log is what shows that the script ended in
    // failure and not with "Done.".
    QCOMPARE(e.window->logLines().last(), QStringLiteral("Software file incorrectly formatted."));
    QVERIFY(!e.window->logField.contains(QStringLiteral("Done.")));
}

void TestUpdateEngine::cancelLeavesNothingBehind()
{
    Engine e;
    GlintarTest::setUp(
        *e.unit, [&](GlintarIdentity &identity) { identity.wrenletSerialNumber = QStringLiteral("W1"); });
    // Init runs a second time because the wrenlet serial number was set after the constructor had
    // already called it.
    e.firmware->Init(*e.unit, QString());
    e.script({"erase", "endscript"});
    // Only the path is set; no such file is created.
    e.firmware->wrenletImageFile = e.dir.filePath(QStringLiteral("wrenlet-update.s19"));
    e.firmware->sRecordIndex = 4;
    e.firmware->setUpdateState(18);
    e.registry.calls.clear();
    e.firmware->Cancel();
    QCOMPARE(e.firmware->updateState(), 0);
    QCOMPARE(e.firmware->CurrentStep, -1);
    QCOMPARE(e.firmware->sRecordIndex, 0);
    QVERIFY(e.firmware->targetSerialNumber().isEmpty());
    QVERIFY(e.firmware->targetWrenletSerialNumber.isEmpty());
    QVERIFY(e.firmware->wrenletImageFile.isEmpty());
    QVERIFY(e.firmware->Script.isEmpty());
    QVERIFY(e.window->closed);
    // The order is part of the check. The final "show" is the counterpart of the "hide" made by
    // Init.
    QCOMPARE(e.registry.calls, (QStringList{u"RebuildList"_s, u"on"_s, u"show"_s}));
    // A bootloader device ticked now is not taken for the module under update.
    e.firmware->KBootReady(*e.unit);
    QCOMPARE(e.firmware->updateState(), 0);
}

void TestUpdateEngine::initAndStart()
{
    Engine e;
    // These first checks cover what the Engine constructor's own call to Init has done.
    QCOMPARE(e.unit->stateMachine().commControlState(), CommState::Firmware);
    QCOMPARE(e.firmware->targetSerialNumber(), QStringLiteral("SN1"));
    QCOMPARE(e.window->title, QStringLiteral("Update Software for Unit"));
    QVERIFY(e.window->opened);
    QCOMPARE(e.registry.calls, (QStringList{u"SelectGlintar"_s, u"hide"_s}));
    // No accepted script: Load Software does nothing.
    e.firmware->StartUpdate();
    QCOMPARE(e.firmware->updateState(), 0);
    QVERIFY(!e.window->started);
    e.script({"erase", "endscript"});
    e.firmware->StartUpdate();
    QCOMPARE(e.firmware->updateState(), 1);
    QCOMPARE(e.window->logField, QStringLiteral("Update started."));
    QCOMPARE(e.window->maximum, 0);
    QVERIFY(e.logged(QStringLiteral("INFO: Programming Glintar with SN: SN1")));
    // An unknown state is reported on every tick and changes nothing.
    e.firmware->setUpdateState(42);
    e.firmware->Manager(*e.unit);
    e.firmware->Manager(*e.unit);
    // Counts whole entries, so both passes must have logged the same state, 42, which also shows
    // that the first pass left it unchanged.
    QCOMPARE(e.log.count(QStringLiteral("CRIT: ProgramFirmware.Manager(): Unknown state! 42")), 2);
}

// Runs without a GUI application, which is enough because the window is a double. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUpdateEngine)
#include "tst_update_engine.moc"
