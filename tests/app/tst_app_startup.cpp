// Start-up, the refused second start, the system's close and quitting.
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>

using namespace AppTest;

// Tests the App's life from start to end: the checks that refuse a second copy, the steps of
// Event_Open, the effect of stage code and preferences, and what a system close and Quit each
// stop. There is no shared set-up: a test builds its own Fixture, alters the environment or the
// fakes, and only then constructs the App and calls Event_Open, since later changes would miss the
// start. The Fixture is declared before the App so that it outlives it. Results are read from the
// calls the fakes recorded.
class TestAppStartup : public QObject {
    Q_OBJECT

private slots:
    void refusedStartTouchesNothing()
    {
        Fixture fx;
        // A process with the program's name and another id stands for the first copy; no lock is
        // held in this test, so the process list alone causes the refusal.
        fx.processes->list.push_back({200, QStringLiteral("Glintar Control")});
        App app(fx.environment());
        QVERIFY(!app.Event_Open());
        QCOMPARE(fx.ask->messages, QStringList{App::kRefusalText});
        // Pins the wording to the character, including the two spaces after the comma.
        QCOMPARE(
            App::kRefusalText,
            QStringLiteral("Sorry, Glintar Control can't launch,  another instance is already running."));
        // The refusal must come before any other start-up step: no folder made, no preference read
        // or file named, no window, and no call to the companion or the updater.
        QVERIFY(!QDir(fx.path(QStringLiteral("data"))).exists());
        QVERIFY(!QDir(fx.path(QStringLiteral("support"))).exists());
        QCOMPARE(fx.prefs->reads, 0);
        QVERIFY(fx.prefs->fileName.isEmpty());
        QVERIFY(!app.mainWin);
        QVERIFY(fx.companion->calls.isEmpty()); // the first copy's companion is not touched
        QVERIFY(fx.updater->feeds.isEmpty());
    }

    // Both Apps use one fixture and so the same lock path. The first must stay in scope, as it
    // holds the lock while the second tries to start.
    void lockHeldByAFirstCopyRefusesASecond()
    {
        Fixture fx;
        App first(fx.environment());
        QVERIFY(first.Event_Open());
        auto secondEnv = fx.environment();
        // A refused start must not get as far as making a window, so the second copy is given
        // nothing to make one with.
        secondEnv.makeMainWindow = nullptr;
        App second(std::move(secondEnv));
        QVERIFY(!second.Event_Open());
        // One message in all: the first copy started without any.
        QCOMPARE(fx.ask->messages, QStringList{App::kRefusalText});
    }

    // The lock is the kernel's flock on the file, which ends with its holder: a file left
    // behind holds no lock, whatever it says. Here it says what a process-id lock file naming
    // this very process says (as a copy killed while it was process 1 of its PID namespace left
    // it, when the next copy is process 1 itself): this start takes the lock, and then refuses
    // another copy.
    void lockNamingThisProcessIsStale()
    {
        Fixture fx;
        // QLockFile writes the real process id into its file, so the fake process list has to
        // report that same id as its own. The list's only entry is this process, which must not
        // count as another copy.
        fx.processes->own = QCoreApplication::applicationPid();
        fx.processes->list = {{fx.processes->own, QStringLiteral("glintar-control")}};
        const QString lockPath = fx.environment().lockPlace.path;
        QByteArray left;
        {
            // The content such a lock file has under this process id; its owner ends without
            // removing it.
            QLockFile killed(lockPath);
            // A timeout of 0 tries once and does not wait.
            QVERIFY(killed.tryLock(0));
            // Read while the lock is still held, because QLockFile removes its file when it is
            // destroyed at the end of this block.
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            left = file.readAll();
        }
        QFile file(lockPath);
        // NewOnly fails if the file exists, so this also proves that the QLockFile's own file is
        // gone. What follows is a plain copy of the content with no lock on it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QCOMPARE(file.write(left), left.size());
        // Flushes the content and gives up the test's handle before the App opens the same path.
        file.close();

        App app(fx.environment());
        QVERIFY(app.Event_Open());
        QVERIFY(fx.ask->messages.isEmpty());
        QVERIFY(app.mainWin);

        // Now held by this start: a copy that is another process is refused.
        Fixture other;
        // A second fixture keeps its own message list, so the refusal is told apart from the first
        // start. Only the lock path is shared, and app, still in scope, holds that lock.
        auto env = other.environment();
        env.lockPlace.path = lockPath;
        env.makeMainWindow = nullptr;
        App second(std::move(env));
        QVERIFY(!second.Event_Open());
        QCOMPARE(other.ask->messages, QStringList{App::kRefusalText});
    }

    // The replaced hooks append to order as they run. The lambdas hold references to locals, so
    // these are declared before the App and outlive it.
    void startUpRunsItsStepsInOrder()
    {
        Fixture fx;
        QStringList order;
        auto env = fx.environment();
        env.menuIconsInit = [&] { order << QStringLiteral("menuIcons"); };
        // Copied before the hook is replaced, so that the wrapper can still make the fixture's
        // window.
        auto makeWindow = env.makeMainWindow;
        QStringList companionAtWindow;
        env.makeMainWindow = [&](App &app) {
            order << QStringLiteral("mainWindow");
            // A snapshot at the moment the window is made: Init in it, and nothing else, proves
            // that the companion was started before the window.
            companionAtWindow = fx.companion->calls;
            return makeWindow(app);
        };
        App app(std::move(env));
        QVERIFY(app.Event_Open());
        QCOMPARE(fx.bugReporter->calls, QStringList{QStringLiteral("init")});
        QCOMPARE(order, (QStringList{QStringLiteral("menuIcons"), QStringLiteral("mainWindow")}));
        QCOMPARE(companionAtWindow, QStringList{QStringLiteral("Init")});
        QCOMPARE(fx.prefs->fileName, QStringLiteral("com.corvanebroadcast.glintarcontrol"));
        QVERIFY(app.mainWin);
        QCOMPARE(VorloCore::programName, QStringLiteral("Glintar Control"));
        // Folders: each level, under both bases.
        QVERIFY(QDir(fx.path(QStringLiteral("data/Corvane Broadcast/Glintar Control"))).exists());
        QVERIFY(QDir(fx.path(QStringLiteral("support/Corvane Broadcast/Glintar Control/Cache"))).exists());
        // The bases do not match the member names: supportFolder lies under the fixture's data
        // folder, the cache under its support folder.
        QCOMPARE(app.supportFolder, fx.path(QStringLiteral("data/Corvane Broadcast/Glintar Control")));
        QCOMPARE(app.cacheFolderItem,
                 fx.path(QStringLiteral("support/Corvane Broadcast/Glintar Control/Cache")));
        QCOMPARE(app.cacheFolder(), app.cacheFolderItem);
    }

    void stageCodeChoosesLogLevelAndFeed_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("logsInfo");
        QTest::addColumn<QString>("feedPath");
        QTest::newRow("final build") << 3 << false << "/glintar-control/appcast-linux64.xml";
        QTest::newRow("pre-release") << 1 << true << "/glintar-control/appcast-linux64-beta.xml";
    }
    // A final build (3) leaves the two information lines out of the log and takes the plain feed;
    // a pre-release (1) writes each line once and takes the beta feed.
    void stageCodeChoosesLogLevelAndFeed()
    {
        QFETCH(int, stage);
        QFETCH(bool, logsInfo);
        QFETCH(QString, feedPath);
        Fixture fx;
        auto env = fx.environment();
        env.stageCode = stage;
        App app(std::move(env));
        QVERIFY(app.Event_Open());
        app.Event_Activate();
        QCOMPARE(fx.logLines(QStringLiteral("App.Open()")).size(), logsInfo ? 1 : 0);
        QCOMPARE(fx.logLines(QStringLiteral("App.Activate()")).size(), logsInfo ? 1 : 0);
        // Opening and activating together set the feed just once.
        QCOMPARE(fx.updater->feeds.size(), 1);
        QVERIFY(fx.updater->feeds.front().startsWith(QStringLiteral("https://")));
        QVERIFY(fx.updater->feeds.front().endsWith(feedPath));
    }

    void loadSimulatedOnOpen_data()
    {
        QTest::addColumn<QString>("value"); // "<absent>" for no key
        QTest::addColumn<bool>("loads");
        QTest::newRow("absent") << "<absent>" << false;
        QTest::newRow("true as the preferences window writes it") << "true" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("mixed capitals") << "tRUE" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("other text") << "yes" << false;
    }
    // The unit file is there in every row, so a count of 0 comes from the preference and not from
    // an empty folder. Only "true", in any mix of capitals, loads it.
    void loadSimulatedOnOpen()
    {
        QFETCH(QString, value);
        QFETCH(bool, loads);
        Fixture fx;
        const QString sims = fx.path(QStringLiteral("Glintar Control Resources/SimFiles"));
        QDir().mkpath(sims);
        // The macro is joined to the file name at compile time, so it must be a string literal.
        QVERIFY(QFile::copy(QStringLiteral(GLINTAR_TEST_SIMFILES "/Demo Scaler.sim"),
                            sims + QStringLiteral("/Demo Scaler.sim")));
        // The absent row leaves the key out altogether, which tests the default instead of an
        // empty value.
        if (value != QStringLiteral("<absent>"))
            fx.prefs->values.insert(QStringLiteral("LoadSimulatedOnOpen"), value);
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        QCOMPARE(app.connectedGlintars().size(), loads ? 1u : 0u);
        if (loads) {
            QVERIFY(app.connectedGlintars().front()->variant().simulated);
            QCOMPARE(fx.mainWindow->rows.size(), 1); // and listed
        }
    }

    void systemCloseStopsDiscoveryAndCompanionOnly()
    {
        Fixture fx;
        fx.hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        // Called directly, so the unit is connected without waiting for a timer tick.
        app.FindUnconnectedGlintars();
        QVERIFY(!app.Event_CancelClose());
        QVERIFY(!app.detectionEnabled());
        QCOMPARE(fx.companion->calls.last(), QStringLiteral("QuitFramewick"));
        QCOMPARE(app.connectedGlintars().size(), 1u); // units are left to the shutdown
    }

    // Unlike the system close above, Quit also closes the units and empties the list.
    void quitClosesEveryUnit()
    {
        Fixture fx;
        fx.hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        app.FindUnconnectedGlintars();
        // Taken before Quit empties the list, since the unit's status is read through it
        // afterwards.
        const auto unit = app.connectedGlintars().front();
        app.Quit();
        QVERIFY(app.isQuitting());
        QVERIFY(!app.detectionEnabled());
        QCOMPARE(fx.companion->calls.last(), QStringLiteral("QuitFramewick"));
        QVERIFY(app.connectedGlintars().empty());
        QCOMPARE(unit->stateMachine().connection().interfaceStatus, 3);
        // With one unit connected, Quit asks for a single pause of 250.
        QCOMPARE(fx.pauses, QList<int>{250});
    }

    // The reporter gets type and message joined by a colon, after the "init" call it received at
    // start-up.
    void unhandledExceptionGoesToTheReporter()
    {
        Fixture fx;
        App app(fx.environment());
        QVERIFY(app.Event_Open());
        CaughtException caught;
        caught.type = QStringLiteral("std::runtime_error");
        caught.message = QStringLiteral("boom");
        QVERIFY(app.Event_UnhandledException(caught));
        QCOMPARE(fx.bugReporter->calls.last(), QStringLiteral("std::runtime_error:boom"));
    }

    void realTimerTicksAtTwoMilliseconds()
    {
        Fixture fx;
        auto env = fx.environment();
        env.startTimer = true;
        App app(std::move(env));
        QVERIFY(app.Event_Open());
        QCOMPARE(app.timerPeriod(), 2);
        // The first idle tick runs discovery: an emulated unit shows up without a direct call.
        fx.hid->addUnit(unitNamed(QStringLiteral("Glintar")));
        // The macro runs the event loop while it waits, which lets the timer fire. The unit was
        // added after Event_Open, so only a later tick can have found it; 5000 is the longest wait
        // in milliseconds.
        QTRY_COMPARE_WITH_TIMEOUT(app.connectedGlintars().size(), 1u, 5000);
    }
};

QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
