// The menu commands App serves by item name.
#include "device/files/DeviceFileDialogs.h"
#include "support/AppFixture.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QTest>

using namespace AppTest;

namespace {
// Stands in for the windows a unit can ask for: each call leaves its own name in the list and
// opens nothing. GetInfo and OpenConsole hand back null, so a command that runs through here must
// cope with getting no window.
class RecordingWindowHost final : public WindowHost {
public:
    // In call order, so one comparison with an expected list shows a missing, a doubled and a
    // misplaced call alike.
    QStringList calls;
    std::shared_ptr<UnitWindow> GetInfo(Glintar &) override
    {
        calls << QStringLiteral("GetInfo");
        return nullptr;
    }
    std::shared_ptr<UnitConsole> OpenConsole(Glintar &) override
    {
        calls << QStringLiteral("OpenConsole");
        return nullptr;
    }
    void OpenRenameWindow(Glintar &) override { calls << QStringLiteral("OpenRenameWindow"); }
    void GetUpdates() override { calls << QStringLiteral("GetUpdates"); }
};
} // namespace

class TestAppMenuCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> mFx;
    // Built from the fixture's environment, so it must go before the fixture does. Being declared
    // after it gives that order on destruction, and cleanup() keeps the same order.
    std::unique_ptr<App> mApp;
    GlintarTest::ScriptedDialogs mDialogs; // every dialog cancelled
    RecordingWindowHost mWindowHost;
    // Its parent, the fixture's main window, owns it: never delete it here. init() makes a new one
    // for each run.
    QAction *mShowFramewickItem = nullptr;

    // Writes a unit with no menus and no controls and opens it as a document. This needs an App
    // that is already open and has no other unit, since only a lone unit is selected without a
    // click.
    void loadOneSimulatedUnit()
    {
        const QString file = mFx->path(QStringLiteral("unit.sim"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            "{\"format\":1,\"modelNumber\":\"GL 9\",\"modelName\":\"Tiny\",\"name\":\"Tiny\","
            "\"swVersion\":\"1\",\"hwVersion\":\"1\",\"serialNumber\":\"1\",\"menu\":[],\"control\":[]}\n");
        // Closing flushes the buffered text to disk; OpenDocuments reads the file by its path and
        // could otherwise find it empty.
        out.close();
        mApp->OpenDocuments({file});
        QVERIFY(mApp->selectedGL()); // the only unit: selected by the list update
    }

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the units or log lines of another.
    void init()
    {
        mFx = std::make_unique<Fixture>();
        mFx->units.setFileDialogs(&mDialogs);
        mFx->units.setWindows(&mWindowHost);
        // The two recorders belong to the test object, which lives through the whole run. Without
        // clearing, the entries of the row before would still be in them.
        mDialogs.shown.clear();
        mWindowHost.calls.clear();
        mApp = std::make_unique<App>(mFx->environment());
        QVERIFY(mApp->Event_Open());
        mShowFramewickItem = new QAction(QStringLiteral("Show Selection"), mFx->mainWindow->window());
        // The object name equals the command name that companionToggle() dispatches, and that test
        // reads the new caption from this item.
        mShowFramewickItem->setObjectName(QStringLiteral("MI_ShowFramewick"));
    }
    void cleanup()
    {
        mApp.reset();
        mFx.reset();
    }

    // Changing the number of served commands means changing the count here. A false from
    // dispatchMenuCommand does not by itself mean an unknown name, because served commands such as
    // GetInfo answer false too.
    void tableHasTheSeventeenNames()
    {
        QCOMPARE(mApp->menuCommandNames().size(), 17);
        QVERIFY(mApp->servesMenuCommand(QStringLiteral("SaveGlintarSettingstoFile")));
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("CloseWindow"), Qt::NoModifier));
    }

    // Without a selected unit the console command still answers true, the one exception among
    // these eight, so it has a row of its own.
    void unitCommandsWithoutSelection_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("result");
        for (const char *item : {"GetInfo", "GetSoftwareUpdates", "LoadGlintarSettingsfromFile",
                                 "MI_SetDefaults", "Rename", "SaveGlintarSettingstoFile", "UpdateSoftware"})
            QTest::newRow(item) << QString::fromLatin1(item) << false;
        QTest::newRow("MI_OpenConsoleWin answers true") << "MI_OpenConsoleWin" << true;
    }
    // GetInfo and Rename answer false with a unit selected as well, so the result alone cannot
    // show that nothing happened. The empty window and dialog lists do. Alt is held so that the
    // simulator file branch of the save command is covered here too.
    void unitCommandsWithoutSelection()
    {
        QFETCH(QString, item);
        QFETCH(bool, result);
        QCOMPARE(mApp->dispatchMenuCommand(item, Qt::AltModifier), result);
        QVERIFY(mWindowHost.calls.isEmpty());
        QVERIFY(mDialogs.titles().isEmpty());
    }

    void unitCommandsReachTheSelectedUnit()
    {
        loadOneSimulatedUnit();
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("GetInfo"), Qt::NoModifier));
        QVERIFY(mApp->dispatchMenuCommand(QStringLiteral("MI_OpenConsoleWin"), Qt::NoModifier));
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("Rename"), Qt::NoModifier));
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("GetSoftwareUpdates"), Qt::NoModifier));
        // Compared after all four commands: each reached the selected unit exactly once and in the
        // order sent, whatever it answered.
        QCOMPARE(mWindowHost.calls,
                 (QStringList{QStringLiteral("GetInfo"), QStringLiteral("OpenConsole"),
                              QStringLiteral("OpenRenameWindow"), QStringLiteral("GetUpdates")}));
        // Setting the defaults opens no window, so its only trace here is the line in the log.
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("MI_SetDefaults"), Qt::NoModifier));
        QCOMPARE(mFx->logLines(QStringLiteral("Setting all controls to default values.")).size(), 1);
    }

    void saveWithAltWritesASimulatorFile_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("plain: settings") << int(Qt::NoModifier) << "Save Settings";
        // Alt with Shift must act like Alt alone. This row fails if the modifiers are compared as
        // a whole instead of testing for the Alt bit.
        QTest::newRow("Alt: simulator file") << int(Qt::AltModifier) << "Save Simulator File";
        QTest::newRow("Alt with Shift: simulator file")
            << int(Qt::AltModifier | Qt::ShiftModifier) << "Save Simulator File";
    }
    void saveWithAltWritesASimulatorFile()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, dialogTitle);
        loadOneSimulatedUnit();
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("SaveGlintarSettingstoFile"),
                                           Qt::KeyboardModifiers(modifiers)));
        // The dialogs are cancelled, so the title of the one that opened is what tells the two
        // kinds of save apart.
        QCOMPARE(mDialogs.titles(), QStringList{dialogTitle});
    }

    // The About and preferences windows are real windows: tst_app_main_window shows them. Here,
    // without a desktop, they are still made once and kept, and the log says once why nothing
    // shows; a factory without an About window says so too.
    void windowsWithoutADesktopSaySo()
    {
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(mApp->dispatchMenuCommand(QStringLiteral("OpenPrefWin"), Qt::NoModifier));
        QCOMPARE(mFx->windows->aboutMade, 1);
        QCOMPARE(mFx->windows->prefsMade, 1);
        QCOMPARE(mFx->logLines(QStringLiteral("No window system")).size(), 1);
        // The windows outlive the commands that made them, so the test deletes them itself before
        // it goes on to the second App.
        delete mApp->aboutWin;
        delete mApp->prefWin;

        AppEnvironment env = mFx->environment(false);
        env.windows.reset(); // App's own default
        // A second App on the same fixture, so its lines land in the same log. Its default factory
        // makes no About window, and the pointer stays null.
        App bare(std::move(env));
        QVERIFY(!bare.dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(!bare.aboutWin);
        QCOMPARE(mFx->logLines(QStringLiteral("No About window in this build.")).size(), 1);
    }

    void webPagesAndUpdateCheck()
    {
        QVERIFY(mApp->dispatchMenuCommand(QStringLiteral("MI_GetSupport"), Qt::NoModifier));
        QVERIFY(mApp->dispatchMenuCommand(QStringLiteral("MI_Lumisnap"), Qt::NoModifier));
        QCOMPARE(mFx->windows->opened, (QList<QUrl>{QUrl(App::kSupportPage), QUrl(App::kLumisnapPage)}));
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("CheckForUpdates"), Qt::NoModifier));
        QCOMPARE(mFx->updater->checks, 1);
    }

    // Show is called only for status 3 with a unit selected; every other row calls Hide. After
    // Show the caption follows the new status: 3 turning into 2 gives "Hide Selection", 3 staying
    // 3 gives "Show Selection". After Hide it is "Show Selection" in each row.
    void companionToggle_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withUnit");
        QTest::addColumn<int>("statusAfterShow");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("caption");
        QTest::newRow("not running, unit selected: show") << 3 << true << 2 << "Show"
                                                          << "Hide Selection";
        QTest::newRow("start fails at once: captions stay") << 3 << true << 3 << "Show"
                                                            << "Show Selection";
        QTest::newRow("started, not connected: hide") << 2 << true << 2 << "Hide"
                                                      << "Show Selection";
        QTest::newRow("connected: hide") << 0 << true << 2 << "Hide"
                                         << "Show Selection";
        QTest::newRow("busy: hide") << 4 << true << 2 << "Hide"
                                    << "Show Selection";
        QTest::newRow("not running, no unit: hide all the same") << 3 << false << 2 << "Hide"
                                                                 << "Show Selection";
    }
    void companionToggle()
    {
        QFETCH(int, status);
        QFETCH(bool, withUnit);
        QFETCH(int, statusAfterShow);
        QFETCH(QString, call);
        QFETCH(QString, caption);
        if (withUnit)
            loadOneSimulatedUnit();
        // Cleared after the unit is loaded, so that calls made during opening and loading cannot
        // count as the command's own.
        mFx->companion->calls.clear();
        mFx->companion->currentStatus = status;
        mFx->companion->statusAfterShow = statusAfterShow;
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("MI_ShowFramewick"), Qt::NoModifier));
        QCOMPARE(mFx->companion->calls, QStringList{call});
        QCOMPARE(mShowFramewickItem->text(), caption);
        // The toolbar item must carry the same caption as the menu item. Only the last call is
        // looked at, because opening and loading may have made earlier ones.
        QCOMPARE(mFx->mainWindow->toolCalls.last(), QStringLiteral("ScreenSelectTB:") + caption);
    }

    // A simulated unit comes from a document and not from the device list. No device is plugged in
    // here, so the rebuild finds nothing to put back, and detection has to be on again afterwards.
    void rebuildDropsSimulatedUnits()
    {
        loadOneSimulatedUnit();
        QVERIFY(!mApp->dispatchMenuCommand(QStringLiteral("RebuildListMenuItem"), Qt::NoModifier));
        QVERIFY(mApp->connectedGlintars().empty());
        QVERIFY(mApp->detectionEnabled());
    }
};

QTEST_MAIN(TestAppMenuCommands)
#include "tst_app_menu_commands.moc"
