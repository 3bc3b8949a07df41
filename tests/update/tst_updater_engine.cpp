// The engine's start-up and check flow on the real INI registry in a temporary
// XDG_CONFIG_HOME: first and second launch, the automatic check switched off, a user-initiated
// check whose host the resolver refuses; and what the feed reader reports for each kind of
// answer, automatic or asked for.

#include "UpdaterFixture.h"
#include "support/LogCapture.h"
#include "update/window/UpdateWindow.h"

#include <QLabel>
#include <QSettings>
#include <QtTest>

using namespace GlintarTest;

namespace {
const QString kFeed = QStringLiteral("https://updates.example.invalid/glintar-control/appcast-linux64.xml");
const QString kKey = QStringLiteral("https--updates.example.invalid-glintar-control-appcast-linux64.xml");

QByteArray feedOffering(const QByteArray &version)
{
    return "<rss><channel><item><sparkle:releaseNotesLink>notes.html</sparkle:releaseNotesLink>"
           "<enclosure sparkle:shortVersionString=\"" +
           version + "\" urlWin64=\"https://h/setup.exe\" lengthWin64=\"10\"/></item></channel></rss>";
}
} // namespace

class TestUpdaterEngine : public QObject {
    Q_OBJECT
private slots:
    void init() { mFixture.reset(); }
    void cleanup();
    void firstAndSecondLaunch();
    void launchCheckSwitch_data();
    void launchCheckSwitch();
    void secondLaunchFlagOtherThanTrue();
    void userCheckWithRefusedHost();
    void lookupDropsThePort();
    void report_data();
    void report();
    void offerOpensTheWindow();
    void offerWithoutWindowSaysSo();

private:
    [[nodiscard]] QString value(const QString &name) const { return mFixture.registry->value(kKey, name); }
    UpdaterFixture mFixture;
    std::unique_ptr<UpdaterEngine::Engine> mEngine;
};

void TestUpdaterEngine::cleanup()
{
    mEngine.reset();
}

void TestUpdaterEngine::firstAndSecondLaunch()
{
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QString());
    QCOMPARE(mEngine->AppName, QStringLiteral("Glintar Control"));
    QCOMPARE(mEngine->RegistryKey, kKey);
    QVERIFY2(mFixture.resolver->asked.isEmpty(), "the first launch checks nothing");
    QCOMPARE(value(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));
    // The value sits in the user's INI file, under the feed's key.
    QSettings ini(mFixture.config.filePath(QStringLiteral("Corvane Broadcast/Software.ini")),
                  QSettings::IniFormat);
    QCOMPARE(ini.value(kKey + QStringLiteral("/SecondLaunchFlag")).toString(), QStringLiteral("true"));

    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QStringLiteral("Given Name"));
    QCOMPARE(mEngine->AppName, QStringLiteral("Given Name"));
    QCOMPARE(mFixture.resolver->asked, QStringList{QStringLiteral("updates.example.invalid")});
    QVERIFY2(mFixture.messages->shown.isEmpty(), "an automatic check that cannot resolve says nothing");
    QVERIFY(!mEngine->FeedTransfer);
}

void TestUpdaterEngine::launchCheckSwitch_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("checks");
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("FALSE") << "FALSE" << false;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("no") << "no" << true;
}

void TestUpdaterEngine::launchCheckSwitch()
{
    QFETCH(QString, setting);
    QFETCH(bool, checks);
    mFixture.registry->setValue(kKey, QStringLiteral("SecondLaunchFlag"), QStringLiteral("TRUE"));
    if (!setting.isNull())
        mFixture.registry->setValue(kKey, QStringLiteral("automaticallyChecksForUpdates"), setting);
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QString());
    QCOMPARE(!mFixture.resolver->asked.isEmpty(), checks);
    QCOMPARE(value(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));
}

void TestUpdaterEngine::secondLaunchFlagOtherThanTrue()
{
    mFixture.registry->setValue(kKey, QStringLiteral("SecondLaunchFlag"), QStringLiteral("yes"));
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QString());
    QVERIFY(mFixture.resolver->asked.isEmpty());
    QCOMPARE(value(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));
}

void TestUpdaterEngine::userCheckWithRefusedHost()
{
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QString());
    mFixture.registry->setValue(kKey, QStringLiteral("LastUpdateVersion"), QStringLiteral("3.9"));
    mEngine->CheckNow();
    QCOMPARE(mFixture.messages->shown, QStringList{QStringLiteral("No Internet connection available.")});
    QCOMPARE(value(QStringLiteral("LastUpdateVersion")), QString());
    QVERIFY2(!mEngine->TransferMulti, "no transfer starts");
}

void TestUpdaterEngine::lookupDropsThePort()
{
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(QStringLiteral("https://user@updates.example.invalid:8443/f.xml"), QString());
    QCOMPARE(mEngine->FeedHost, QStringLiteral("user@updates.example.invalid:8443"));
    mEngine->CheckNow();
    QCOMPARE(mFixture.resolver->asked, QStringList{QStringLiteral("updates.example.invalid")});
}

void TestUpdaterEngine::report_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<QString>("message"); // empty: none
    const QString current = QStringLiteral("You have the current version of Glintar Control.");
    const QString failed =
        QStringLiteral("An error occurred in retrieving update information. Please try again later.");
    QTest::newRow("current, asked") << feedOffering("3.2.2") << true << current;
    QTest::newRow("older, asked") << feedOffering("3.0") << true << current;
    QTest::newRow("current, automatic") << feedOffering("3.2.2") << false << "";
    QTest::newRow("no channel, asked") << QByteArray("<rss/>") << true << failed;
    QTest::newRow("no channel, automatic") << QByteArray("<rss/>") << false << "";
    QTest::newRow("HTML, asked") << QByteArray("<html><p>oops</html>") << true << failed;
    QTest::newRow("HTML, automatic too") << QByteArray("<html><p>oops</html>") << false << failed;
}

void TestUpdaterEngine::report()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, userInitiated);
    QFETCH(QString, message);
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QString());
    mEngine->UserInitiated = userInitiated;
    mEngine->ParseAppcast(text);
    QCOMPARE(mFixture.messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!mEngine->openUpdateWindow());
}

void TestUpdaterEngine::offerOpensTheWindow()
{
    mEngine = std::make_unique<UpdaterEngine::Engine>(mFixture.environment());
    mEngine->Init(kFeed, QString());
    mEngine->UserInitiated = true;
    mEngine->ParseAppcast(feedOffering("3.3"));
    QVERIFY(mFixture.messages->shown.isEmpty());
    QCOMPARE(value(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
    UpdateWindow *window = openUpdateWindow(*mEngine);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->DownloadURL, QStringLiteral("https://h/setup.exe"));
    QCOMPARE(window->DownloadLength, qint64(10));

    // A second offer while it is open refills the same window.
    mEngine->ParseAppcast(feedOffering("3.4"));
    QCOMPARE(openUpdateWindow(*mEngine), window);
    QCOMPARE(
        window->Info2->text(),
        QStringLiteral(
            "Glintar Control 3.4 is now available\u2014you have 3.2.2. Would you like to download it now?"));
}

void TestUpdaterEngine::offerWithoutWindowSaysSo()
{
    UpdaterEngine::Environment env = mFixture.environment();
    env.makeWindow = nullptr;
    mEngine = std::make_unique<UpdaterEngine::Engine>(std::move(env));
    mEngine->Init(kFeed, QString());
    LogCapture log;
    mEngine->ParseAppcast(feedOffering("3.3"));
    QVERIFY(!mEngine->openUpdateWindow());
    QVERIFY(log.has(QStringLiteral("_ERR: Updater: no update window in this build")));
    QCOMPARE(value(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
}

QTEST_MAIN(TestUpdaterEngine)
#include "tst_updater_engine.moc"
