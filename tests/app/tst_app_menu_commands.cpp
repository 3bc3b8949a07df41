// The menu commands App serves by item name.
#include "device/files/DeviceFileDialogs.h"
#include "support/AppFixture.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QTest>

using namespace AppTest;

namespace {
class RecordingWindowHost final : public WindowHost {
public:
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
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<App> app;
    GlintarTest::ScriptedDialogs dialogs; // every dialog cancelled
    RecordingWindowHost windowHost;
    QAction *showFramewickItem = nullptr;

    void loadOneSimulatedUnit()
    {
        const QString file = fx->path(QStringLiteral("unit.sim"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            "{\"format\":1,\"modelNumber\":\"GL 9\",\"modelName\":\"Tiny\",\"name\":\"Tiny\","
            "\"swVersion\":\"1\",\"hwVersion\":\"1\",\"serialNumber\":\"1\",\"menu\":[],\"control\":[]}\n");
        out.close();
        app->OpenDocuments({file});
        QVERIFY(app->selectedGL()); // the only unit: selected by the list update
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        fx->units.setFileDialogs(&dialogs);
        fx->units.setWindows(&windowHost);
        dialogs.shown.clear();
        windowHost.calls.clear();
        app = std::make_unique<App>(fx->environment());
        QVERIFY(app->Event_Open());
        showFramewickItem = new QAction(QStringLiteral("Show Selection"), fx->mainWindow->window());
        showFramewickItem->setObjectName(QStringLiteral("MI_ShowFramewick"));
    }
    void cleanup()
    {
        app.reset();
        fx.reset();
    }

    void tableHasTheSeventeenNames()
    {
        QCOMPARE(app->menuCommandNames().size(), 17);
        QVERIFY(app->servesMenuCommand(QStringLiteral("SaveGlintarSettingstoFile")));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("CloseWindow"), Qt::NoModifier));
    }

    void unitCommandsWithoutSelection_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("result");
        for (const char *item : {"GetInfo", "GetSoftwareUpdates", "LoadGlintarSettingsfromFile",
                                 "MI_SetDefaults", "Rename", "SaveGlintarSettingstoFile", "UpdateSoftware"})
            QTest::newRow(item) << QString::fromLatin1(item) << false;
        QTest::newRow("MI_OpenConsoleWin answers true") << "MI_OpenConsoleWin" << true;
    }
    void unitCommandsWithoutSelection()
    {
        QFETCH(QString, item);
        QFETCH(bool, result);
        QCOMPARE(app->dispatchMenuCommand(item, Qt::AltModifier), result);
        QVERIFY(windowHost.calls.isEmpty());
        QVERIFY(dialogs.titles().isEmpty());
    }

    void unitCommandsReachTheSelectedUnit()
    {
        loadOneSimulatedUnit();
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("GetInfo"), Qt::NoModifier));
        QVERIFY(app->dispatchMenuCommand(QStringLiteral("MI_OpenConsoleWin"), Qt::NoModifier));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("Rename"), Qt::NoModifier));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("GetSoftwareUpdates"), Qt::NoModifier));
        QCOMPARE(windowHost.calls,
                 (QStringList{QStringLiteral("GetInfo"), QStringLiteral("OpenConsole"),
                              QStringLiteral("OpenRenameWindow"), QStringLiteral("GetUpdates")}));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("MI_SetDefaults"), Qt::NoModifier));
        QCOMPARE(fx->logLines(QStringLiteral("Setting all controls to default values.")).size(), 1);
    }

    void saveWithAltWritesASimulatorFile_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("plain: settings") << int(Qt::NoModifier) << "Save Settings";
        QTest::newRow("Alt: simulator file") << int(Qt::AltModifier) << "Save Simulator File";
        QTest::newRow("Alt with Shift: simulator file")
            << int(Qt::AltModifier | Qt::ShiftModifier) << "Save Simulator File";
    }
    void saveWithAltWritesASimulatorFile()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, dialogTitle);
        loadOneSimulatedUnit();
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("SaveGlintarSettingstoFile"),
                                          Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(dialogs.titles(), QStringList{dialogTitle});
    }

    // The About and preferences windows are real windows: tst_app_main_window shows them. Here,
    // without a desktop, they are still made once and kept, and the log says once why nothing
    // shows; a factory without an About window says so too.
    void windowsWithoutADesktopSaySo()
    {
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(app->dispatchMenuCommand(QStringLiteral("OpenPrefWin"), Qt::NoModifier));
        QCOMPARE(fx->windows->aboutMade, 1);
        QCOMPARE(fx->windows->prefsMade, 1);
        QCOMPARE(fx->logLines(QStringLiteral("No window system")).size(), 1);
        delete app->aboutWin;
        delete app->prefWin;

        AppEnvironment env = fx->environment(false);
        env.windows = std::make_shared<AppWindowFactory>();
        App bare(std::move(env));
        QVERIFY(!bare.dispatchMenuCommand(QStringLiteral("MenuItemAbout"), Qt::NoModifier));
        QVERIFY(!bare.aboutWin);
        QCOMPARE(fx->logLines(QStringLiteral("No About window in this build.")).size(), 1);
    }

    void webPagesAndUpdateCheck()
    {
        QVERIFY(app->dispatchMenuCommand(QStringLiteral("MI_GetSupport"), Qt::NoModifier));
        QVERIFY(app->dispatchMenuCommand(QStringLiteral("MI_Lumisnap"), Qt::NoModifier));
        QCOMPARE(fx->windows->opened, (QList<QUrl>{QUrl(App::kSupportPage), QUrl(App::kLumisnapPage)}));
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("CheckForUpdates"), Qt::NoModifier));
        QCOMPARE(fx->updater->checks, 1);
    }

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
        fx->companion->calls.clear();
        fx->companion->currentStatus = status;
        fx->companion->statusAfterShow = statusAfterShow;
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("MI_ShowFramewick"), Qt::NoModifier));
        QCOMPARE(fx->companion->calls, QStringList{call});
        QCOMPARE(showFramewickItem->text(), caption);
        QCOMPARE(fx->mainWindow->toolCalls.last(), QStringLiteral("ScreenSelectTB:") + caption);
    }

    void rebuildDropsSimulatedUnits()
    {
        loadOneSimulatedUnit();
        QVERIFY(!app->dispatchMenuCommand(QStringLiteral("RebuildListMenuItem"), Qt::NoModifier));
        QVERIFY(app->connectedGlintars().empty());
        QVERIFY(app->detectionEnabled());
    }
};

QTEST_MAIN(TestAppMenuCommands)
#include "tst_app_menu_commands.moc"
