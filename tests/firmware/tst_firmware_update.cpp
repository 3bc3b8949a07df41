// A firmware update end to end: the real App and main window, real Glintar objects over emulated
// units that leave the bus and come back at every change of mode, the real software-load window,
// the bootloader tool through the stand-in, a test-driven tick and a manual clock. From the menu
// command through Choose File and Load Software to "Done." and the unit back in the list; every
// injected fault ends as it must, never with "Done." after a failed step.

#include "firmware/KBootTool.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/SoftwareLineStream.h"
#include "firmware/window/AppFirmwareRegistry.h"
#include "firmware/window/LoadSoftwareWindow.h"
#include "platform/window/LiveFrame.h"
#include "support/FirmwareDoubles.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace FirmwareTest;
using GlintarTest::UnitEmulator;

namespace {

// The firmware image in its smallest useful form: a header record (S0), one data record (S1) and
// the end record (S9). The positions matter, because the fault rows pick the line to disturb by
// its index, and index 2 is the last line.
const QByteArray kHexLines[] = {"S00600004844521B", "S1130000285F245F2212226A000424290008237C2A",
                                "S9030000FC"};

// Builds a software file from its sections: script, version block, firmware records and, on
// request, the module's header and records. The script goes in as it is, so it must bring its own
// "endscript" and final newline. The module version has no effect while module is false.
QByteArray softwareFile(const QByteArray &script = "gokernel\npause 30\nerase\nhexdump\nreset\nendscript\n",
                        bool module = false, const QByteArray &moduleVersion = "2.2")
{
    QByteArray bytes = script + "vstart\nHW 3\nWrenletSupport\nend\nstart hex\n";
    for (const QByteArray &line : kHexLines)
        bytes += line + "\n";
    bytes += "end\n";
    if (module)
        bytes += "startWrenletHeader\n{\"version\": \"" + moduleVersion +
                 "\"}\nendWrenletHeader\nstartWrenletHex\nS0030000FC\nS9030000FC\nendWrenletHex\n";
    return bytes;
}

// The unit that the tests put on the bus. Its hardware version 3 agrees with the "HW 3" of
// softwareFile, and its module version 2.1 differs from the 2.2 offered there, which is what makes
// the module part of an update run.
GlintarTest::UnitDescription unitDescription(bool module)
{
    GlintarTest::UnitDescription d = GlintarTest::sampleUnit();
    d.productString = module ? QStringLiteral("Glintar Enhanced") : QStringLiteral("Glintar 3.0");
    d.hasModule = module;
    d.name = "Studio A";
    d.modelNumber = "GL300";
    d.serial = "GA1001";
    d.hwVersion = "3";
    d.swVersion = "1.4";
    d.moduleSwVersion = "2.1";
    d.moduleSerial = "W77";
    d.moduleHwVersion = "1";
    return d;
}

// One complete update setup per test: application, emulated bus, clock, tool, answers and software
// file, with a unit already identified when the constructor is through. Time moves just through
// step(), so a test drives the update by calling tick() with a condition and then reads the window
// log, the captured log, the unit forms and the tool's own log. The environment handed to
// ProgramFirmware holds raw pointers to registry and kboot, so firmware is declared after them and
// has to go first.
struct Update {
    MainWindowTest::WindowFixture wf;
    ManualTime time;
    std::shared_ptr<AnsweringAsk> ask = std::make_shared<AnsweringAsk>();
    QStringList log;
    std::unique_ptr<GlintarTest::LogCapture> capture;
    std::unique_ptr<AppFirmwareRegistry> registry;
    std::unique_ptr<KBootTool> kboot;
    std::unique_ptr<ProgramFirmware> firmware;
    // A guarded pointer: it turns null once the window is deleted, which happens later than the
    // end of the update. Tests use it to tell "no window was made" from "made and hidden".
    QPointer<LoadSoftwareWindow> window;
    // What the file dialog answers with. It is read at the moment of the choice, so a test changes
    // the next answer by assigning here; an empty text stands for a cancelled dialog.
    QString gls;
    QString toolLog;
    QString resetFile;
    // Every form the unit took on the bus, in order.
    std::vector<std::shared_ptr<UnitEmulator>> forms;

    // The order counts: the manual clock is in place before the application opens, the firmware
    // object is registered before the unit is plugged in, and the unit comes last, so that its
    // whole start-up runs on the test's time.
    explicit Update(bool module, const QByteArray &file)
    {
        wf.fx.units.setClock(&time);
        wf.fx.hid->followModeChanges([this] { return time.ms; });
        wf.open();
        // From here on log lines land in the member log, which logged() searches. The capture
        // refers to that list and therefore must not outlive it.
        capture = std::make_unique<GlintarTest::LogCapture>(log);
        registry = std::make_unique<AppFirmwareRegistry>(*wf.app);

        const QString tools = wf.fx.path(QStringLiteral("tools"));
        QDir().mkpath(tools);
        QFile::copy(QStringLiteral(GLINTAR_TEST_BLHOST), tools + QStringLiteral("/blhost"));
        QFile::setPermissions(tools + QStringLiteral("/blhost"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        toolLog = wf.fx.path(QStringLiteral("blhost.log"));
        resetFile = wf.fx.path(QStringLiteral("module-reset"));
        qputenv("BLHOST_LOG", toolLog.toUtf8());
        qputenv("BLHOST_RESET_FILE", resetFile.toUtf8());
        qputenv("BLHOST_PLAN", "");
        KBootToolEnvironment kenv;
        kenv.toolPath = tools + QStringLiteral("/blhost");
        // The tool wrapper's waits are dropped, since they would cost real time and not the manual
        // clock's.
        kenv.pause = [](int) {};
        kenv.ask = ask;
        kboot = std::make_unique<KBootTool>(std::move(kenv));

        gls = wf.fx.path(QStringLiteral("Studio Update.gls"));
        QFile f(gls);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            qFatal("cannot write the software file");
        f.close();

        ProgramFirmwareEnvironment env;
        env.registry = registry.get();
        env.ask = ask;
        env.makeWindow = [this](ProgramFirmware &pf) -> std::shared_ptr<FirmwareWindow> {
            auto *made = new LoadSoftwareWindow(pf);
            window = made;
            // The last owner may let go while the window is still handling the click that ended
            // the update. Deleting it later, from the event loop, lets that handler return into a
            // live object.
            return std::shared_ptr<LoadSoftwareWindow>(made, [](LoadSoftwareWindow *w) { w->deleteLater(); });
        };
        env.chooseSoftwareFile = [this](const QString &) { return gls; };
        // Delayed calls go to the manual clock, so a wait in the update passes when step()
        // advances the time, not by itself.
        env.defer = [this](int ms, std::function<void()> fn) { time.defer(ms, std::move(fn)); };
        env.programmer = kboot.get();
        env.tempFolder = wf.fx.path(QStringLiteral("private"));
        QDir().mkpath(env.tempFolder);
        firmware = std::make_unique<ProgramFirmware>(std::move(env));
        wf.fx.units.setFirmware(firmware.get());

        wf.fx.hid->addUnit(unitDescription(module));
        wf.app->FindUnconnectedGlintars();
        // The identity comes in over several polls. Waiting for the name alone would be too early:
        // the caution quotes the serial number, and a unit with a module is tested for its module
        // version too.
        QVERIFY2(tick([this, module] {
                     const auto u = unit();
                     return u && u->identity().name == QLatin1String("Studio A") &&
                            !u->identity().serialNumber.isEmpty() &&
                            (!module || !u->identity().wrenletSWVersion.isEmpty());
                 }),
                 "the unit did not come up");
    }
    ~Update()
    {
        // Taking down in reverse: the units forget the firmware object before it is destroyed, and
        // the clock is detached because time is destroyed before wf, which would otherwise be left
        // pointing to it.
        wf.fx.units.setFirmware(nullptr);
        firmware.reset();
        // No event loop runs between two tests, so the window's pending deletion is carried out
        // here by hand, before the application it belongs to goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wf.fx.units.setClock(nullptr);
        capture.reset();
    }

    // Null while the list is empty, which is normal in the middle of an update: the unit leaves
    // the bus at each change of mode. Conditions passed to tick() must therefore test the result
    // first.
    [[nodiscard]] std::shared_ptr<Glintar> unit() const
    {
        const auto &units = wf.app->connectedGlintars();
        return units.empty() ? nullptr : units.front();
    }

    // One polling tick of 2 ms, with the unit forms that appeared and a module reset by the tool.
    void step()
    {
        // The time moves first and is copied to the fixture's clock, then the application polls,
        // so both clocks agree during the poll.
        time.advance(2);
        wf.fx.clock = time.ms;
        wf.app->USBCommManager();
        // A change of mode brings a new emulator object, so a form is recognised by its pointer.
        // Keeping the shared pointer here also keeps the form's logs readable after it has left
        // the bus.
        for (const auto &u : wf.fx.hid->units())
            if (std::find(forms.begin(), forms.end(), u) == forms.end())
                forms.push_back(u);
        if (QFile::exists(resetFile)) {
            QFile::remove(resetFile);
            for (const auto &u : wf.fx.hid->units())
                if (u->description().productString == QLatin1String("Kinetis Bootloader"))
                    wf.fx.hid->resetBootloader(u);
        }
    }
    // Steps until the condition holds or the limit is used up: 20000 steps of 2 ms are 40 seconds
    // of manual time. The condition is asked before the first step and once more at the end, so
    // one met by the last step still counts. A condition that is constantly false simply lets the
    // time pass.
    template <class Cond> bool tick(Cond cond, int limit = 20000)
    {
        for (int i = 0; i < limit && !cond(); ++i)
            step();
        return cond();
    }

    // Choose File, and the answer of the file's check, which runs on a worker.
    void choose() const
    {
        // The spy is connected before the click, so an answer that comes quickly is not missed.
        QSignalSpy checked(window.data(), &LoadSoftwareWindow::fileChecked);
        QTest::mouseClick(window->ChooseFileButton, Qt::LeftButton);
        // A cancelled dialog starts no check, so waiting for its signal would just run into the
        // time limit.
        if (!gls.isEmpty())
            QVERIFY(checked.wait(20000));
    }
    void start()
    {
        wf.app->SelectGlintar(unit());
        wf.app->_UpdateSoftware_Action();
        QVERIFY(window);
        choose();
        QVERIFY(window->LoadSoftwareButton->isEnabled());
        QTest::mouseClick(window->LoadSoftwareButton, Qt::LeftButton);
    }
    [[nodiscard]] QStringList windowLog() const
    {
        // The window separates its lines by a carriage return, not a newline. Without a window the
        // list is empty, so done() is false then.
        return window ? window->logText().split(QChar(13)) : QStringList();
    }
    [[nodiscard]] bool done() const { return windowLog().contains(QStringLiteral("Done.")); }
    // Another file renamed over the software file's name, as a download or a copy finishing.
    void replaceFile(const QByteArray &bytes) const
    {
        // The new content is written under another name and moved over the old one, so the name
        // changes from the full old file to the full new one. Writing into the old file would
        // instead change the bytes behind a handle that is still open.
        const QString next = gls + QStringLiteral(".part");
        QFile f(next);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the replacement");
        f.close();
        // std::rename replaces an existing target on POSIX systems, where QFile::rename refuses
        // to.
        if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(gls).constData()) != 0)
            qFatal("cannot rename the replacement");
    }
    // The S-record lines every form of the unit received, in order.
    [[nodiscard]] QList<QByteArray> sRecordsSent() const
    {
        QList<QByteArray> lines;
        for (const auto &form : forms)
            lines += form->sRecordLines();
        return lines;
    }
    // The firmware messages the unit's forms received, in order (type, or 0x100 | sub-code).
    [[nodiscard]] QList<int> firmwareFrames() const
    {
        // The requests also hold the ordinary traffic of identifying and polling a unit, whose
        // amount depends on timing. Keeping just these keys gives a sequence that can be compared
        // exactly.
        static const QList<int> keys{0x54, 0x56, 0x58, 0x5C, 0x110, 0x1F0, 0x1F2};
        QList<int> found;
        for (const auto &form : forms)
            for (int key : form->requestLog())
                if (keys.contains(key))
                    found << key;
        return found;
    }
    [[nodiscard]] QStringList toolRuns() const
    {
        QFile f(toolLog);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    [[nodiscard]] bool logged(const QString &text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString &l) { return l == text; });
    }
    // Done (or Cancel): the update ends, the main window is back with the unit in its list.
    // A module left in its bootloader comes back as the bootloader device.
    void finish(bool inBootloader = false)
    {
        // The click is handled before mouseClick returns, so the main window and the cleared state
        // can be checked at once. The unit itself needs up to 5000 more steps, as it may still
        // have to come back to the bus. The last check makes sure that the forms it took on the
        // way left no extra rows.
        QTest::mouseClick(window->ExitButton, Qt::LeftButton);
        QVERIFY(wf.window->isVisible());
        QVERIFY(firmware->targetSerialNumber().isEmpty());
        QCOMPARE(firmware->updateState(), 0);
        QVERIFY(tick(
            [this, inBootloader] {
                const auto u = unit();
                return u &&
                       (inBootloader ? u->variant().kboot : u->identity().name == QLatin1String("Studio A"));
            },
            5000));
        QCOMPARE(wf.rowNames().size(), 1);
    }
};

// The window log for the default script of softwareFile. "Waiting for 5 seconds." belongs to its
// "pause 30", because the wait after entering the kernel is shortened to five seconds.
const QStringList kDoneLog{
    u"Update started."_s,  u"Sending Glintar to Kernel."_s, u"Waiting for 5 seconds."_s,
    u"Erasing Glintar."_s, u"Code download started."_s,     u"Code Download Complete."_s,
    u"Glintar reset."_s,   u"Glintar starting up."_s,       u"Done."_s};

} // namespace

// Runs whole updates and compares what can be seen from outside: window lines, log lines, messages
// to the unit, runs of the tool and the final list of units. Each test builds its own Update;
// those that let an update run to an end mostly close through finish(), which also proves that the
// application is usable again.
class TestFirmwareUpdate : public QObject {
    Q_OBJECT

private slots:
    void unitWithoutModule();
    void unitWithModule();
    void cautionAnswers();
    void rejectedFileKeepsTheAcceptedOne();
    void keysOfTheLoadWindow();
    void faults_data();
    void faults();
    void cancelWhileWaitingForTheBootloader();
    void loadWindowOpensWhereTheMainWindowWas();
    void aLargeFileHoldsNoWindow();
    void fileReplacedAfterTheCheck_data();
    void fileReplacedAfterTheCheck();
    void screenshots();
};

void TestFirmwareUpdate::unitWithoutModule()
{
    Update up(false, softwareFile());
    up.start();
    QCOMPARE(up.ask->cautions.size(), 1);
    QVERIFY(up.ask->cautions.first().startsWith(QStringLiteral(
        "Caution|If your computer has USB 3.0 (or higher), updating this Glintar (GL300, GA1001) may "
        "fail, leaving it inoperable.\n\nA USB Enhancement Upgrade")));
    QVERIFY(!up.wf.window->isVisible());
    QCOMPARE(up.window->windowTitle(), QStringLiteral("Update Software for Studio A"));
    QCOMPARE(up.window->SoftwareFileField->text(), QStringLiteral("Studio Update.gls"));
    QStringList prompts;
    for (const QLabel *label : up.window->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Choose a")))
            prompts << label->text();
    // One prompt label is expected and no second one, which is why the labels are collected
    // instead of searching for this text alone.
    QCOMPARE(prompts, QStringList{QStringLiteral("Choose a module software file (.gls) to load.")});

    QVERIFY(up.tick([&] { return up.done(); }));
    QCOMPARE(up.windowLog(), kDoneLog);
    // The three 0x54 are the three S-record lines; the keys around them follow the order of the
    // steps in the window log.
    QCOMPARE(up.firmwareFrames(), (QList<int>{0x56, 0x5C, 0x54, 0x54, 0x54, 0x58}));
    QCOMPARE(up.forms.size(), std::size_t{3}); // normal, kernel, normal again
    QVERIFY(up.forms.at(1)->description().inKernel);
    // The lines went out as text with their zero byte, one message each.
    QCOMPARE(up.forms.at(1)->sRecordLines(), (QList<QByteArray>{kHexLines[0], kHexLines[1], kHexLines[2]}));
    // The unit is sent to its kernel before the script's first step, as the module test shows with
    // a script that lacks gokernel. A gokernel in first place is thus already done and passed
    // over, while a later one stalls the update, see faults_data().
    QVERIFY(up.logged(QStringLiteral("_ERR: ProgramFirmware.Manager(): Skip gokernel")));
    QVERIFY(up.logged(
        QStringLiteral("INFO: ProgramFirmware.Manager(): Kernel wait pause only needs to be 5 sec.")));
    QVERIFY(up.logged(QStringLiteral("INFO: Glintar Ack'd EOF")));
    QCOMPARE(up.window->StatusTextStatic->text(), QStringLiteral("Done"));
    QCOMPARE(up.window->ExitButton->text(), QStringLiteral("Done"));
    QVERIFY(up.window->ExitButton->isDefault());
    QVERIFY(!up.window->ChooseFileButton->isEnabled());
    QVERIFY(!up.window->LoadSoftwareButton->isEnabled());
    QCOMPARE(up.window->Progress->maximum(), 100);
    QVERIFY(up.toolRuns().isEmpty());
    up.finish();
}

void TestFirmwareUpdate::unitWithModule()
{
    Update up(true, softwareFile("erase\nhexdump\nreset\nendscript\n", true));
    QCOMPARE(up.unit()->identity().wrenletSWVersion, QStringLiteral("2.1"));
    up.start();
    QVERIFY(up.ask->cautions.isEmpty()); // a unit with the module gets no caution
    // The module part comes first and the unit changes its mode more often, hence 30000 steps, one
    // minute of manual time.
    QVERIFY(up.tick([&] { return up.done(); }, 30000));
    QCOMPARE(up.ask->messages, QStringList{QStringLiteral("Updating to Wrenlet Version 2.2")});
    QCOMPARE(up.windowLog(),
             (QStringList{u"Update started."_s, u"USB Enhancement Module Firmware Needs Update."_s,
                          u"Entering USB Enhancement Bootloader."_s,
                          u"USB Enhancement Module Update Complete."_s, u"Sending Glintar to Kernel."_s,
                          u"Erasing Glintar."_s, u"Code download started."_s, u"Code Download Complete."_s,
                          u"Glintar reset."_s, u"Glintar starting up."_s, u"Done."_s}));
    // Module to its bootloader, the unit to its kernel through the module, and its reset.
    QCOMPARE(up.firmwareFrames(), (QList<int>{0x1F0, 0x110, 0x5C, 0x54, 0x54, 0x54, 0x1F2}));
    // The bootloader device saw no traffic of ours.
    const auto bootloader = std::find_if(up.forms.begin(), up.forms.end(), [](const auto &f) {
        return f->description().productString == QLatin1String("Kinetis Bootloader");
    });
    // The check guards the dereference that follows. The bootloader answers to the tool alone, so
    // a single frame from the application in its log would mean that polling had not been held
    // back.
    QVERIFY(bootloader != up.forms.end());
    QVERIFY((*bootloader)->frameLog().isEmpty());
    const QString image = up.wf.fx.path(QStringLiteral("private/wrenlet-update.s19"));
    // The erase also wipes the module's identity, so it is written back after the image, as hex
    // with a closing zero byte: serial "W77" becomes 57 37 37 00 and hardware version "1" becomes
    // 31 00. The reset must be last, as it takes the module out of its bootloader.
    QCOMPARE(
        up.toolRuns(),
        (QStringList{QStringLiteral(R"(["-u","0x15a2,0x0073","flash-erase-all-unsecure"])"),
                     QStringLiteral(R"(["-u","0x15a2,0x0073","flash-image","%1"])").arg(image),
                     QStringLiteral(R"(["-u","0x15a2,0x0073","write-memory","0x0001FF00","{{57373700}}"])"),
                     QStringLiteral(R"(["-u","0x15a2,0x0073","write-memory","0x0001FF10","{{3100}}"])"),
                     QStringLiteral(R"(["-u","0x15a2,0x0073","reset"])")}));
    up.finish();
}

void TestFirmwareUpdate::cautionAnswers()
{
    // Both answers must leave the unit untouched: no load window, no firmware state and no
    // remembered target. Each gets a fresh setup, so the second cannot profit from what the first
    // left behind.
    for (const auto answer : {AskUser::CautionAnswer::Cancel, AskUser::CautionAnswer::Alternate}) {
        Update up(false, softwareFile());
        up.ask->answer = answer;
        up.wf.app->_UpdateSoftware_Action();
        QVERIFY(!up.window);
        QVERIFY(up.unit()->stateMachine().commControlState() != CommState::Firmware);
        QVERIFY(up.wf.window->isVisible());
        QVERIFY(up.firmware->targetSerialNumber().isEmpty());
    }
}

void TestFirmwareUpdate::rejectedFileKeepsTheAcceptedOne()
{
    Update up(false, softwareFile("erase\nhexdump\nendscript\n"));
    up.wf.app->_UpdateSoftware_Action();
    // A rejected first choice leaves Load Software disabled.
    const QString good = up.gls;
    // Pointing gls elsewhere is enough to make the dialog return the broken file. It ends its
    // script at once and has no firmware section.
    up.gls = up.wf.fx.path(QStringLiteral("broken.gls"));
    QFile broken(up.gls);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("endscript\nvstart\nHW 3\nend\n");
    broken.close();
    up.choose();
    QVERIFY(!up.window->LoadSoftwareButton->isEnabled());
    QVERIFY(up.window->SoftwareFileField->text().isEmpty());
    // Accepted, then rejected, then cancelled: the accepted file stays in force.
    up.gls = good;
    up.choose();
    up.gls = up.wf.fx.path(QStringLiteral("broken.gls"));
    up.choose();
    up.gls.clear();
    up.choose();
    // Two messages for the two choices of the broken file; the cancelled dialog adds none.
    QCOMPARE(up.ask->messages.size(), 2);
    QVERIFY(up.window->LoadSoftwareButton->isEnabled());
    QCOMPARE(up.window->SoftwareFileField->text(), QStringLiteral("Studio Update.gls"));
    QCOMPARE(up.firmware->softwareFile, good);
    // The accepted script's erase, hexdump and endscript: the closing line counts as a step.
    QCOMPARE(up.firmware->Script.size(), 3);
    // With the bytes its check read: the accepted file, gone from its name since, is still sent.
    up.gls = good;
    // replaceFile() works on the name in gls, so that is set back to the good file first. The bare
    // "endscript" now on disk could not produce the three records expected below.
    up.replaceFile("endscript\n");
    QTest::mouseClick(up.window->LoadSoftwareButton, Qt::LeftButton);
    QVERIFY(up.tick([&] { return up.done(); }));
    QCOMPARE(up.sRecordsSent(), (QList<QByteArray>{kHexLines[0], kHexLines[1], kHexLines[2]}));
    up.finish();
}

void TestFirmwareUpdate::keysOfTheLoadWindow()
{
    {
        // Before the start Return presses Cancel, the default button.
        Update up(false, softwareFile());
        up.wf.app->_UpdateSoftware_Action();
        // The block around this setup ends it before the next one is built, so the two never share
        // the environment variables or a unit.
        QTest::keyClick(up.window, Qt::Key_Return);
        QVERIFY(!up.window->isVisible());
        QVERIFY(up.wf.window->isVisible());
    }
    // While the update runs Return does nothing, Escape still cancels.
    Update up(false, softwareFile());
    up.start();
    // Stops in the middle of a running update. The state must still be 6 after Return, which shows
    // that the key neither cancelled nor moved anything on.
    QVERIFY(up.tick([&] { return up.firmware->updateState() == 6; }));
    QTest::keyClick(up.window, Qt::Key_Return);
    QCOMPARE(up.firmware->updateState(), 6);
    QTest::keyClick(up.window, Qt::Key_Escape);
    QVERIFY(!up.window->isVisible());
    QCOMPARE(up.firmware->updateState(), 0);
    QVERIFY(up.wf.window->isVisible());
    // After a cancel the unit may still be in another mode, so the test waits until it is back
    // under its own name.
    QVERIFY(
        up.tick([&] { return up.unit() && up.unit()->identity().name == QLatin1String("Studio A"); }, 5000));
}

// Each row disturbs one thing and names where the update must come to rest. State 0 means that it
// has ended; 7 and 10 mean that it stands waiting until the user cancels. A row with an empty log
// text checks no log line.
void TestFirmwareUpdate::faults_data()
{
    QTest::addColumn<bool>("module");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("line");   // the S-record line whose status is set, -1: none
    QTest::addColumn<int>("status"); // its status, -1: no answer
    QTest::addColumn<QByteArray>("toolPlan");
    QTest::addColumn<int>("state"); // where the update stays
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("logLine");

    const QByteArray script = "erase\nhexdump\nreset\nendscript\n";
    QTest::newRow("checksum error waits")
        << false << script << 1 << 2 << QByteArray() << 10 << "Code download started."
        << "_ERR: S Record Bad Ack Checksum Error";
    QTest::newRow("no answer waits") << false << script << 0 << -1 << QByteArray() << 10
                                     << "Code download started."
                                     << "";
    QTest::newRow("malformed ends the script")
        << false << script << 2 << 7 << QByteArray() << 0 << "Code download started."
        << "_ERR: Malformed S Record Ack Received";
    // The same status would mean something else earlier in the image: just on the last line, index
    // 2, is a 0 taken as the end of data, with a warning, and the script goes on to "Done."
    QTest::newRow("0 on the last line is the end")
        << false << script << 2 << 0 << QByteArray() << 0 << "Done."
        << "WARN: S Record Ack 0 on the last line, taken as end of data";
    QTest::newRow("unknown command") << false << QByteArray("erase\nflash\nendscript\n") << -1 << 0
                                     << QByteArray() << 0 << "Error, unknown command \"flash\"."
                                     << "_ERR: ProgramFirmware.Manager(): Unknown command \"flash\".";
    QTest::newRow("gokernel later stalls") << false << QByteArray("erase\ngokernel\nendscript\n") << -1 << 0
                                           << QByteArray() << 7 << "Erasing Glintar."
                                           << "_ERR: ProgramFirmware.Manager(): Unexpected gokernel.";
    QTest::newRow("tool fails the image") << true << script << -1 << 0 << QByteArray("flash-image 1 0 x") << 0
                                          << "USB Enhancement Module Update Failed."
                                          << "_ERR: flash-image failed: Error code: 1";
}

void TestFirmwareUpdate::faults()
{
    QFETCH(bool, module);
    QFETCH(QByteArray, script);
    QFETCH(int, line);
    QFETCH(int, status);
    QFETCH(QByteArray, toolPlan);
    QFETCH(int, state);
    QFETCH(QString, lastLine);
    QFETCH(QString, logLine);
    Update up(module, softwareFile(script, module));
    // Set after the constructor, which empties the plan.
    qputenv("BLHOST_PLAN", toolPlan);
    // Changed before the start, on the unit's normal form, because the kernel form that receives
    // the lines takes over this description. The key -1 matches no line, so such rows leave the
    // transfer alone.
    up.wf.fx.hid->units().front()->description().sRecordStatusAt[line] = status;
    up.start();
    // Kernel forms inherit the description, the per-line statuses included.
    up.tick([&] { return up.done() || up.windowLog().contains(lastLine); }, 30000);
    // Another 6 seconds of manual time, so that a late step, a retry or a wrong "Done." would
    // still show up.
    up.tick([] { return false; }, 3000); // and the update stays where it is
    QCOMPARE(up.windowLog().last(), lastLine);
    QCOMPARE(up.firmware->updateState(), state);
    if (lastLine != QLatin1String("Done."))
        QVERIFY(!up.done());
    if (!logLine.isEmpty())
        QVERIFY2(up.logged(logLine), qPrintable(logLine));
    if (module) {
        QCOMPARE(up.window->StatusTextStatic->text(), QStringLiteral("Failed"));
        QCOMPARE(up.window->Progress->value(), 0);
        // The erase and the failed image. Writing the identity or resetting after that would start
        // a module without proper firmware.
        QCOMPARE(up.toolRuns().size(), 2); // nothing after the failed step
        // 0x110 is the message that sends the unit to its kernel through the module. Its absence
        // shows that the unit's own firmware was not touched after the module had failed.
        QVERIFY(!up.firmwareFrames().contains(0x110));
    }
    // In the module row the unit comes back as the bootloader device and not under its name, so
    // finish() has to wait for that form.
    up.finish(module);
}

void TestFirmwareUpdate::cancelWhileWaitingForTheBootloader()
{
    Update up(true, softwareFile("erase\nendscript\n", true));
    up.start();
    // The moment aimed at is the gap on the bus: the old form has gone, the bootloader has not yet
    // appeared. The state alone would not do, as it may be reached while the unit is still listed.
    QVERIFY(
        up.tick([&] { return up.firmware->updateState() == 18 && up.wf.app->connectedGlintars().empty(); }));
    QTest::mouseClick(up.window->ExitButton, Qt::LeftButton);
    QCOMPARE(up.firmware->updateState(), 0);
    QVERIFY(up.wf.window->isVisible());
    // The module's bootloader device turns up after the cancel: it is listed and left alone.
    QVERIFY(up.tick([&] {
        const auto u = up.unit();
        return u && u->variant().kboot;
    }));
    // Four more seconds in which a leftover of the cancelled update could still start the tool on
    // the device that has just appeared.
    up.tick([] { return false; }, 2000);
    QVERIFY(up.toolRuns().isEmpty());
    QCOMPARE(up.wf.rowNames().size(), 1);
    QVERIFY(up.firmware->wrenletImageFile.isEmpty());
}

void TestFirmwareUpdate::loadWindowOpensWhereTheMainWindowWas()
{
    Update up(false, softwareFile());
    up.wf.window->move(10, 40); // room for the window on the smallest screen (offscreen: 800 x 600)
    QVERIFY(QTest::qWaitForWindowExposed(up.wf.window));
    // Measured before the command, since opening the load window hides the main one.
    const QPoint over = LiveFrame::outerRect(*up.wf.window).center();
    up.wf.app->_UpdateSoftware_Action();
    QVERIFY(up.window);
    QVERIFY(!up.wf.window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(up.window));
    // Measured anew at each try, because a window system may place or frame a window some time
    // after it was shown. The frame is included, as it was for the main window.
    const auto centre = [&] { return LiveFrame::outerRect(*up.window).center(); };
    // Within a pixel each way: an odd difference of widths or heights has no exact middle.
    QTRY_VERIFY2_WITH_TIMEOUT(
        qAbs(centre().x() - over.x()) <= 1 && qAbs(centre().y() - over.y()) <= 1,
        qPrintable(u"centred at %1,%2 where the main window was centred at %3,%4"_s.arg(centre().x())
                       .arg(centre().y())
                       .arg(over.x())
                       .arg(over.y())),
        5000);
    if (const QString dir = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(100);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(dir).filePath(u"load-window-where-the-main-window-was.png"_s)));
    }
}

// A file at the size bound of millions of steps is checked while the window goes on: its longest
// wait is of the order of a small file's in the same run.
void TestFirmwareUpdate::aLargeFileHoldsNoWindow()
{
    Update up(false, softwareFile());
    const QString small = up.gls;
    const QString large = up.wf.fx.path(QStringLiteral("Large Update.gls"));
    {
        QFile f(large);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray chunk = QByteArray("pause 5\n").repeated(8192);
        const QByteArray tail = softwareFile("endscript\n");
        // Fills up in blocks of 65536 bytes while the file stays within the size bound, leaving
        // room for the tail. It is thus refused for its number of steps, not for its size: one
        // block already holds 8192 steps, twice the 4096 allowed.
        while (f.size() + chunk.size() + tail.size() <= SoftwareLineStream::maxBytes)
            QVERIFY(f.write(chunk) == chunk.size());
        QVERIFY(f.write(tail) == tail.size());
    }
    up.wf.app->_UpdateSoftware_Action();
    QVERIFY(up.window);
    // The longest time the window's event loop waited from Choose File to the check's answer.
    const auto longestWait = [&](const QString &path) {
        up.gls = path;
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer beat;
        beat.setInterval(1);
        // The timer is due every millisecond while choose() waits in the event loop. A gap between
        // two beats is therefore time in which the loop could not run, as when the check itself
        // held the window's thread.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        beat.start();
        clock.start();
        up.choose();
        // The stretch after the last beat counts too; a loop blocked right up to the answer would
        // otherwise go unnoticed.
        longest = std::max(longest, clock.elapsed() - last);
        return longest;
    };
    (void)longestWait(small); // the first check starts what later ones find running
    const qint64 before = longestWait(small);
    const qint64 wait = longestWait(large);
    const qint64 after = longestWait(small);
    qInfo("longest wait: %lld ms, of a small file %lld and %lld ms", wait, before, after);
    // The small file's wait is that of an idle event loop; 20 ms, a few time slices of a busy
    // machine, stand for it when the clock shows less.
    const qint64 reference = std::max<qint64>({before, after, 20});
    // With the floor of 20 ms the limit is at least 200 ms. Measuring the small file before and
    // after lets a machine that is slow at the moment raise the limit instead of failing the test.
    QVERIFY2(wait <= 10 * reference, qPrintable(QString::number(wait) + QStringLiteral(" ms")));
    // One message for four choices: the small file was accepted each time, and refusing the large
    // one leaves the small one in force.
    QCOMPARE(up.ask->messages,
             QStringList{QStringLiteral(
                 "The software file Large Update.gls is too large for Glintar Control: its programming "
                 "script holds more than 4,096 steps.")});
    QCOMPARE(up.window->SoftwareFileField->text(), QStringLiteral("Studio Update.gls"));
}

// The update sends and writes the very bytes the check accepted, whatever stands at the file's
// name by the time its script reads the sections.
void TestFirmwareUpdate::fileReplacedAfterTheCheck_data()
{
    QTest::addColumn<bool>("module");
    QTest::addColumn<QByteArray>("checked");
    QTest::addColumn<QByteArray>("replacement");

    const QByteArray plain = softwareFile("erase\nhexdump\nreset\nendscript\n");
    // The copy is needed because replace() changes the array it is called on. The new data record
    // differs from the checked one, so bytes read from the replaced file would show in the records
    // sent.
    QTest::newRow("a file for other hardware")
        << false << plain
        << QByteArray(plain)
               .replace("HW 3", "HW 9")
               .replace(kHexLines[1], "S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEC");
    // Cuts right behind the newline of the header record (+ 1), so data, end record and closing
    // "end" are gone. An update that read the file again could not send all three records.
    QTest::newRow("firmware section cut to one line")
        << false << plain << plain.left(plain.indexOf(kHexLines[0]) + kHexLines[0].size() + 1);
    const QByteArray module = softwareFile("erase\nhexdump\nreset\nendscript\n", true, "2.5.0");
    // The S0 record is altered along with the version, so a mix-up is visible in both the message
    // and the image written for the tool.
    QTest::newRow("module 9.9.9 where 2.5.0 was checked")
        << true << module << QByteArray(module).replace("2.5.0", "9.9.9").replace("S0030000FC", "S0039999FC");
}

void TestFirmwareUpdate::fileReplacedAfterTheCheck()
{
    QFETCH(bool, module);
    QFETCH(QByteArray, checked);
    QFETCH(QByteArray, replacement);
    Update up(module, checked);
    up.wf.app->SelectGlintar(up.unit());
    up.wf.app->_UpdateSoftware_Action();
    QVERIFY(up.window);
    up.choose();
    QVERIFY(up.window->LoadSoftwareButton->isEnabled());
    // The replacement falls between the check and the start, while Load Software is already
    // enabled on the strength of the checked bytes.
    up.replaceFile(replacement);
    QTest::mouseClick(up.window->LoadSoftwareButton, Qt::LeftButton);
    QVERIFY2(up.tick([&] { return up.done(); }, 30000), qPrintable(up.windowLog().join(u'|')));
    QCOMPARE(up.sRecordsSent(), (QList<QByteArray>{kHexLines[0], kHexLines[1], kHexLines[2]}));
    if (module) {
        QCOMPARE(up.ask->messages, QStringList{QStringLiteral("Updating to Wrenlet Version 2.5.0")});
        QFile image(up.wf.fx.path(QStringLiteral("private/wrenlet-update.s19")));
        QVERIFY(image.open(QIODevice::ReadOnly));
        // The image for the tool has the checked records, but with carriage return and newline,
        // although the software file ends its lines with a newline alone.
        QCOMPARE(image.readAll(), QByteArray("S0030000FC\r\nS9030000FC\r\n"));
    }
    up.finish();
}

void TestFirmwareUpdate::screenshots()
{
    const QString folder = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("GLINTAR_SCREENSHOT_DIR not set");
    QDir().mkpath(folder);
    // Forty data records make the progress long enough to catch it halfway. The file has no header
    // record, and the short pause keeps the run brief.
    QByteArray bytes = "pause 1\nerase\nhexdump\nreset\nendscript\nvstart\nHW 3\nend\nstart hex\n";
    for (int i = 0; i < 40; ++i)
        bytes += "S1130000285F245F2212226A000424290008237C2A\n";
    bytes += "S9030000FC\nend\n";
    Update up(false, bytes);
    up.start();
    // The total is 40, not 41: the closing S9 record is not counted. Stopping on this exact text
    // gives the same picture in each run.
    QVERIFY(
        up.tick([&] { return up.window->ProgressTextStatic->text() == QLatin1String("20 of 40 complete"); }));
    QVERIFY(up.window->grab().save(QDir(folder).filePath(QStringLiteral("load-window-downloading.png"))));
    QVERIFY(up.tick([&] { return up.done(); }));
    QVERIFY(up.window->grab().save(QDir(folder).filePath(QStringLiteral("load-window-done.png"))));
    up.finish();
}

// Unlike a test without windows, this one needs the full widget application.
QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmware_update.moc"
