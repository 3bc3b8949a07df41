// The unit windows on emulated units through a real App and the real window factory: what the
// console puts on the wire, its output, a module reset that reaches the unit before the unit
// leaves the registry, a rename answered by the unit, and the information windows.
#include "device/GLHID.h"
#include "mainwindow/AppDesktopQt.h"
#include "panel/UnitWindowService.h"
#include "support/AppFixture.h"
#include "support/RecordingServices.h"
#include "widgets/blocks/ValueTextField.h"
#include "windows/ConsoleWindow.h"
#include "windows/InfoWindow.h"
#include "windows/RenameWindow.h"
#include "windows/SecondaryWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace AppTest;

namespace {

template <class W> W *topLevel()
{
    W *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *x = qobject_cast<W *>(w); x && !x->isHidden())
            found = x;
    }
    return found;
}

QStringList hexFrames(const GlintarTest::UnitEmulator &emu)
{
    QStringList out;
    for (const QByteArray &f : emu.frameLog())
        out << QString::fromLatin1(f.toHex(' '));
    return out;
}

} // namespace

class TestWindowsOnUnit : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> fx;
    std::unique_ptr<App> app;
    std::unique_ptr<SecondaryWindows> windows;
    std::unique_ptr<UnitWindowService> service;
    GlintarTest::ManualClock clock{1000};

    template <class Cond> bool tickUntil(Cond cond, int limit = 8000)
    {
        for (int i = 0; i < limit; ++i) {
            if (cond())
                return true;
            app->USBCommManager();
        }
        return cond();
    }

    // Plugs in a unit and runs it to its refresh loop.
    std::shared_ptr<Glintar> connect(const GlintarTest::UnitDescription &d,
                                     std::shared_ptr<GlintarTest::UnitEmulator> *emu = nullptr)
    {
        auto e = fx->hid->addUnit(d);
        if (emu)
            *emu = e;
        app->USBCommManager();
        if (app->connectedGlintars().empty())
            return nullptr;
        auto unit = app->connectedGlintars().back();
        tickUntil([&] { return unit->commControlState() == CommState::Refresh; });
        return unit;
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        fx->desktop = std::make_shared<AppDesktopQt>(); // the windows are widgets, as in the program
        fx->units.setClock(&clock);
        app = std::make_unique<App>(fx->environment());
        QVERIFY(app->Event_Open());
        App *a = app.get();
        windows = std::make_unique<SecondaryWindows>(SecondaryWindows::Services{
            [a] { return a->isQuitting(); }, nullptr, {}, {}, {}, QStringLiteral("3.2.2"), 873, 3});
        service = std::make_unique<UnitWindowService>(QUrl(QStringLiteral("https://example.invalid/")));
        service->setFactory(windows.get());
        fx->units.setWindows(service.get());
    }
    void cleanup()
    {
        app.reset();
        fx->units.setWindows(nullptr);
        fx->units.setClock(nullptr);
        service.reset();
        windows.reset();
        fx.reset();
    }

    void consoleLinesAndButtonsReachTheWire()
    {
        std::shared_ptr<GlintarTest::UnitEmulator> emu;
        auto unit = connect(GlintarTest::sampleUnit(), &emu);
        QVERIFY(unit);
        QVERIFY(app->_MI_OpenConsoleWin_Action());
        auto *console = topLevel<ConsoleWindow>();
        QVERIFY(console);
        QVERIFY(unit->myConsoleWindow());
        emu->clearLogs();

        console->CommandText->setText(QStringLiteral("help"));
        QTest::keyClick(console->CommandText, Qt::Key_Return);
        QVERIFY(
            tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("08 62 68 65 6c 70 00 ed")); }));
        // The unit answers a console command with console output: shown in the window.
        QVERIFY(tickUntil([&] { return console->receivedText().contains(QStringLiteral("OK")); }));

        console->CommandText->setText(QStringLiteral("0x41"));
        QTest::keyClick(console->CommandText, Qt::Key_Return);
        QVERIFY(tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("03 41 bc")); }));

        console->CommandText->clear();
        QTest::keyClick(console->CommandText, Qt::Key_Return);
        QVERIFY(tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("03 62 9b")); }));

        console->BootloaderButton->click();
        QVERIFY(tickUntil([&] { return hexFrames(*emu).contains(QStringLiteral("04 80 f0 8c")); }));
        QCOMPARE(app->connectedGlintars().size(), 1u); // "to KBOOT" leaves the unit listed

        // The same window again on the next request.
        QVERIFY(app->_MI_OpenConsoleWin_Action());
        QCOMPARE(topLevel<ConsoleWindow>(), console);
    }

    void moduleResetIsWrittenBeforeTheUnitLeaves()
    {
        GlintarTest::UnitDescription d = unitNamed(QStringLiteral("Glintar Enhanced"));
        d.hasModule = true;
        std::shared_ptr<GlintarTest::UnitEmulator> emu;
        auto unit = connect(d, &emu);
        QVERIFY(unit && unit->hasWrenlet());
        unit->OpenConsole();
        auto *console = topLevel<ConsoleWindow>();
        QVERIFY(console);
        emu->clearLogs();
        console->BootloaderButton1->click();
        QVERIFY(tickUntil([&] { return app->connectedGlintars().empty(); }));
        QVERIFY(hexFrames(*emu).contains(QStringLiteral("04 80 f2 8a")));
        QVERIFY(app->detectionEnabled());
    }

    void aQueueThatNeverDrainsLeavesAfterTheBound()
    {
        auto unit = connect(GlintarTest::sampleUnit());
        QVERIFY(unit);
        unit->setCommEnabled(false); // never stepped: its queue is never written
        unit->SendGLMsg(0, QByteArray::fromHex("80f2"));
        unit->RequestRemovalWhenSent();
        for (int i = 0; i < 20; ++i)
            app->USBCommManager();
        QCOMPARE(app->connectedGlintars().size(), 1u);
        clock.now += Glintar::kRemovalBoundTicks;
        app->USBCommManager();
        QVERIFY(app->connectedGlintars().empty());
    }

    void renameReachesTheUnitAndTheInfoWindowFollowsAtItsNextActivation()
    {
        std::shared_ptr<GlintarTest::UnitEmulator> emu;
        auto unit = connect(GlintarTest::sampleUnit(), &emu);
        QVERIFY(unit);
        QVERIFY(!app->_GetInfo_Action());
        auto *info = topLevel<InfoWindow>();
        QVERIFY(info);
        info->Event_Activate();
        QCOMPARE(info->windowTitle(), QStringLiteral("Unit 1 Info"));
        QCOMPARE(info->USBPIDField->text(), QStringLiteral("800"));
        QCOMPARE(info->SoftwareUpdateNoteStatic->text(),
                 QStringLiteral("Note: This Glintar CANNOT be updated by this software."));

        QVERIFY(!app->_Rename_Action());
        auto *rename = topLevel<RenameWindow>();
        QVERIFY(rename);
        QCOMPARE(rename->NameField->text(), QStringLiteral("Unit 1"));
        QCOMPARE(rename->NameField->selectedText(), QStringLiteral("Unit 1"));
        rename->NameField->setText(QStringLiteral("Desk"));
        rename->RenameButton->click();
        QVERIFY(tickUntil([&] { return unit->name() == QStringLiteral("Desk"); }));
        QCOMPARE(info->NameField->text(), QStringLiteral("Unit 1"));
        info->Event_Activate();
        QCOMPARE(info->NameField->text(), QStringLiteral("Desk"));
        // Get Info again: the same window.
        app->_GetInfo_Action();
        QCOMPARE(topLevel<InfoWindow>(), info);
    }

    void moduleUnitInfoShowsTheModule()
    {
        GlintarTest::UnitDescription d = unitNamed(QStringLiteral("Glintar Enhanced"));
        d.hasModule = true;
        auto unit = connect(d);
        QVERIFY(unit);
        QVERIFY(tickUntil([&] { return !unit->wrenletSerialNumber().isEmpty(); }));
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
