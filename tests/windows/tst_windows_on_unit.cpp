// The unit windows on emulated units through a real App and the real window factory: what the
// console puts on the wire, its output, a module reset that reaches the unit before the unit
// leaves the registry, a rename answered by the unit, and the information windows.
#include "device/GLHID.h"
#include "mainwindow/AppDesktopQt.h"
#include "panel/UnitWindowService.h"
#include "support/AppFixture.h"
#include "support/RecordingServices.h"
#include "support/UnitSetup.h"
#include "widgets/blocks/ValueTextField.h"
#include "windows/ConsoleWindow.h"
#include "windows/InfoWindow.h"
#include "windows/RenameWindow.h"
#include "windows/SecondaryWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace AppTest;

namespace {

// Finds the shown top-level window of type W by asking Qt for the application's widgets, so tests
// need no handle from the service or the factory. Returns null if there is none; if several are
// shown, the last one in Qt's list wins.
template <class W> W *topLevel()
{
    W *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Windows that were closed or hidden can still be in Qt's list, so they are skipped here.
        if (auto *x = qobject_cast<W *>(w); x && !x->isHidden())
            found = x;
    }
    return found;
}

// Each logged frame becomes one string of lower-case hex pairs with spaces between them. Expected
// frames must be spelled the same way, because contains() on the list compares whole frames, not
// parts of them.
QStringList hexFrames(const GlintarTest::UnitEmulator &emu)
{
    QStringList out;
    for (const QByteArray &f : emu.frameLog())
        out << QString::fromLatin1(f.toHex(' '));
    return out;
}

} // namespace

// Each test drives App by hand, one USBCommManager() pass at a time, against an emulated unit. The
// fixture, App, window factory and service are rebuilt for every test; only the clock object lives
// on between them, so tests must rely on differences in its value, not on the value itself.
class TestWindowsOnUnit : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> mFx;
    std::unique_ptr<App> mApp;
    std::unique_ptr<SecondaryWindows> mWindows;
    std::unique_ptr<UnitWindowService> mService;
    GlintarTest::ManualClock mClock{1000};

    // Waits by counting passes instead of wall time. The condition is tested before each pass and
    // once more after the last, so a limit of 8000 gives at most 8000 passes and 8001 tests, and
    // an effect of the final pass still counts.
    template <class Cond> bool tickUntil(Cond cond, int limit = 8000)
    {
        for (int i = 0; i < limit; ++i) {
            if (cond())
                return true;
            mApp->USBCommManager();
        }
        return cond();
    }

    // Plugs in a unit and runs it to its refresh loop.
    std::shared_ptr<Glintar> connect(const GlintarTest::UnitDescription &d,
                                     std::shared_ptr<GlintarTest::UnitEmulator> *emu = nullptr)
    {
        auto e = mFx->hid->addUnit(d);
        // Handed over before the first pass, so the caller holds the emulator even when the unit
        // is not listed and null is returned.
        if (emu)
            *emu = e;
        mApp->USBCommManager();
        // A single pass has to be enough for the new unit to be listed.
        if (mApp->connectedGlintars().empty())
            return nullptr;
        auto unit = mApp->connectedGlintars().back();
        tickUntil([&] { return unit->stateMachine().commControlState() == CommState::Refresh; });
        return unit;
    }

private slots:
    void init()
    {
        mFx = std::make_unique<Fixture>();
        mFx->desktop = std::make_shared<AppDesktopQt>(); // the windows are widgets, as in the program
        mFx->units.setClock(&mClock);
        // Built once the desktop and clock are in place, so App starts with both.
        mApp = std::make_unique<App>(mFx->environment());
        QVERIFY(mApp->Event_Open());
        App *a = mApp.get();
        mWindows = std::make_unique<SecondaryWindows>(WindowsEnvironment{
            [a] { return a->isQuitting(); }, nullptr, {}, {}, {}, QStringLiteral("3.2.2"), 873, 3});
        mService = std::make_unique<UnitWindowService>(QUrl(QStringLiteral("https://example.invalid/")));
        // The service gets a plain pointer and the factory stays owned here, so the factory has to
        // outlive the service.
        mService->setFactory(mWindows.get());
        mFx->units.setWindows(mService.get());
    }
    void cleanup()
    {
        // App goes first, while the service and clock it works with still exist. The units are
        // then detached from both before the service is destroyed, and the factory goes after the
        // service that points to it.
        mApp.reset();
        mFx->units.setWindows(nullptr);
        mFx->units.setClock(nullptr);
        mService.reset();
        mWindows.reset();
        mFx.reset();
    }

    void consoleLinesAndButtonsReachTheWire()
    {
        std::shared_ptr<GlintarTest::UnitEmulator> emu;
        auto unit = connect(GlintarTest::sampleUnit(), &emu);
        QVERIFY(unit);
        QVERIFY(mApp->_MI_OpenConsoleWin_Action());
        auto *console = topLevel<ConsoleWindow>();
        QVERIFY(console);
        QVERIFY(unit->myConsoleWindow());
        // Drops the frames exchanged while connecting, so the matches below can only come from the
        // console.
        emu->clearLogs();

        console->CommandText->setText(QStringLiteral("help"));
        QTest::keyClick(console->CommandText, Qt::Key_Return);
        // The first byte is the length of the whole frame and the last brings the sum of all bytes
        // to zero modulo 256. Here 08+62+68+65+6c+70+00 is 0x213, and 0x13+0xed is 0x100. The text
        // follows 62 and ends with a zero byte.
        QVERIFY(
            tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("08 62 68 65 6c 70 00 ed")); }));
        // The unit answers a console command with console output: shown in the window.
        QVERIFY(tickUntil([&] { return console->receivedText().contains(QStringLiteral("OK")); }));

        console->CommandText->setText(QStringLiteral("0x41"));
        QTest::keyClick(console->CommandText, Qt::Key_Return);
        // A 0x entry is sent as the byte itself, without the leading 62 or the closing zero: 03+41
        // is 0x44, and 0xbc completes it to 0x100.
        QVERIFY(tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("03 41 bc")); }));

        console->CommandText->clear();
        QTest::keyClick(console->CommandText, Qt::Key_Return);
        // An empty line still sends a frame, with 62 alone and no closing zero.
        QVERIFY(tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("03 62 9b")); }));

        console->BootloaderButton->click();
        QVERIFY(tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("04 80 f0 8c")); }));
        QCOMPARE(mApp->connectedGlintars().size(), 1u); // "to KBOOT" leaves the unit listed

        // The same window again on the next request.
        QVERIFY(mApp->_MI_OpenConsoleWin_Action());
        QCOMPARE(topLevel<ConsoleWindow>(), console);
    }

    // The unit disappears from App's list, but the emulator is held here, so its log can still
    // show that the reset frame arrived before the removal.
    void moduleResetIsWrittenBeforeTheUnitLeaves()
    {
        GlintarTest::UnitDescription d = unitNamed(QStringLiteral("Glintar Enhanced"));
        d.hasModule = true;
        std::shared_ptr<GlintarTest::UnitEmulator> emu;
        auto unit = connect(d, &emu);
        QVERIFY(unit && unit->variant().hasWrenlet);
        unit->OpenConsole();
        auto *console = topLevel<ConsoleWindow>();
        QVERIFY(console);
        emu->clearLogs();
        console->BootloaderButton1->click();
        QVERIFY(tickUntil([&] { return mApp->connectedGlintars().empty(); }));
        QVERIFY(hexFrames(*emu).contains(QStringLiteral("04 80 f2 8a")));
        // Detection has to be on after the removal, or a unit coming back would not be noticed.
        QVERIFY(mApp->detectionEnabled());
    }

    // Removal normally waits for the queue to be written. With communication disabled that never
    // happens, so only the time bound can end the wait.
    void aQueueThatNeverDrainsLeavesAfterTheBound()
    {
        auto unit = connect(GlintarTest::sampleUnit());
        QVERIFY(unit);
        GlintarTest::setUp(*unit, [&](GlintarStateMachine::Connection &connection) {
            connection.commEnabled = false;
        }); // never stepped: its queue is never written
        // The same two payload bytes as in the module reset frame 04 80 f2 8a.
        unit->link().SendGLMsg(0, QByteArray::fromHex("80f2"));
        unit->link().requestRemovalWhenSent();
        for (int i = 0; i < 20; ++i)
            mApp->USBCommManager();
        // Twenty passes at an unchanged clock leave the unit listed: the bound is measured in
        // clock ticks, not in passes.
        QCOMPARE(mApp->connectedGlintars().size(), 1u);
        // Moves the clock by exactly the bound, so the next pass must already treat reaching it as
        // expired.
        mClock.now += GlintarLinkQueues::kRemovalBoundTicks;
        mApp->USBCommManager();
        QVERIFY(mApp->connectedGlintars().empty());
    }

    void renameReachesTheUnitAndTheInfoWindowFollowsAtItsNextActivation()
    {
        std::shared_ptr<GlintarTest::UnitEmulator> emu;
        auto unit = connect(GlintarTest::sampleUnit(), &emu);
        QVERIFY(unit);
        // The action returns false although the window opens, unlike the console action, which
        // returns true.
        QVERIFY(!mApp->_GetInfo_Action());
        auto *info = topLevel<InfoWindow>();
        QVERIFY(info);
        info->Event_Activate();
        QCOMPARE(info->windowTitle(), QStringLiteral("Unit 1 Info"));
        QCOMPARE(info->USBPIDField->text(), QStringLiteral("800"));
        QCOMPARE(info->SoftwareUpdateNoteStatic->text(),
                 QStringLiteral("Note: This Glintar CANNOT be updated by this software."));

        QVERIFY(!mApp->_Rename_Action());
        auto *rename = topLevel<RenameWindow>();
        QVERIFY(rename);
        QCOMPARE(rename->NameField->text(), QStringLiteral("Unit 1"));
        // The whole name is selected, so typing replaces it.
        QCOMPARE(rename->NameField->selectedText(), QStringLiteral("Unit 1"));
        rename->NameField->setText(QStringLiteral("Desk"));
        rename->RenameButton->click();
        // Waits for the unit's identity to change, not just for the click to be handled.
        QVERIFY(tickUntil([&] { return unit->identity().name == QStringLiteral("Desk"); }));
        // The open window still shows the old name; it reads the identity again on activation,
        // which is called directly here so that no real focus change is needed.
        QCOMPARE(info->NameField->text(), QStringLiteral("Unit 1"));
        info->Event_Activate();
        QCOMPARE(info->NameField->text(), QStringLiteral("Desk"));
        // Get Info again: the same window.
        mApp->_GetInfo_Action();
        QCOMPARE(topLevel<InfoWindow>(), info);
    }

    // A unit without a module gets the short window, at its final height when it is first shown
    // (and centred): not only once it is activated.
    void infoIsShownAtItsFinalHeight()
    {
        auto unit = connect(GlintarTest::sampleUnit());
        QVERIFY(unit);
        QVERIFY(!mApp->_GetInfo_Action());
        auto *info = topLevel<InfoWindow>();
        QVERIFY(info);
        QVERIFY(info->isVisible());
        // Read without calling Event_Activate() first, so this is the height the window was shown
        // with. With a module it is 428.
        QCOMPARE(info->height(), 272);
        QVERIFY(info->remInfoBox->isHidden());
    }

    void moduleUnitInfoShowsTheModule()
    {
        GlintarTest::UnitDescription d = unitNamed(QStringLiteral("Glintar Enhanced"));
        d.hasModule = true;
        auto unit = connect(d);
        QVERIFY(unit);
        // The module's serial number is awaited separately, since reaching the refresh state does
        // not by itself show that it has been read.
        QVERIFY(tickUntil([&] { return !unit->identity().wrenletSerialNumber.isEmpty(); }));
        unit->GetInfo();
        auto *info = topLevel<InfoWindow>();
        QVERIFY(info);
        info->Event_Activate();
        QCOMPARE(info->height(), 428);
        QCOMPARE(info->remSerialNumberField->text(), QStringLiteral("W0001"));
        QCOMPARE(info->SoftwareUpdateNoteStatic->text(),
                 QStringLiteral("Note: This Glintar can be updated by this software."));
        // Unplugging hides the window.
        unit->Close(true);
        QVERIFY(info->isHidden());
    }
};

QTEST_MAIN(TestWindowsOnUnit)
#include "tst_windows_on_unit.moc"
