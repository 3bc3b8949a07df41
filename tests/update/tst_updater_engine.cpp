// The engine's start-up and check flow on the real INI registry in a temporary
// XDG_CONFIG_HOME: first and second launch, the automatic check switched off, a user-initiated
// check whose host the resolver refuses; and what the feed reader reports for each kind of
// answer, automatic or asked for.

#include "UpdaterFixture.h"
#include "update/UpdateWindow.h"

#include <QLabel>
#include <QSettings>
#include <QtTest>

using namespace GlintarTest;

namespace {
const QString kFeed = QStringLiteral("https://updates.example.invalid/glintar-control/appcast-win64.xml");
const QString kKey = QStringLiteral("https--updates.example.invalid-glintar-control-appcast-win64.xml");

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
    void init() { fixture.reset(); }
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

private:
    [[nodiscard]] QString value(const QString &name) const { return fixture.registry->value(kKey, name); }
    UpdaterFixture fixture;
    std::unique_ptr<UpdaterEngine::Engine> engine;
};

void TestUpdaterEngine::cleanup()
{
    engine.reset();
}

void TestUpdaterEngine::firstAndSecondLaunch()
{
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QString());
    QCOMPARE(engine->AppName, QStringLiteral("Glintar Control"));
    QCOMPARE(engine->RegistryKey, kKey);
    QVERIFY2(fixture.resolver->asked.isEmpty(), "the first launch checks nothing");
    QCOMPARE(value(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));
    // The value sits in the user's INI file, under the feed's key.
    QSettings ini(fixture.config.filePath(QStringLiteral("Corvane Broadcast/Software.ini")),
                  QSettings::IniFormat);
    QCOMPARE(ini.value(kKey + QStringLiteral("/SecondLaunchFlag")).toString(), QStringLiteral("true"));

    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QStringLiteral("Given Name"));
    QCOMPARE(engine->AppName, QStringLiteral("Given Name"));
    QCOMPARE(fixture.resolver->asked, QStringList{QStringLiteral("updates.example.invalid")});
    QVERIFY2(fixture.messages->shown.isEmpty(), "an automatic check that cannot resolve says nothing");
    QVERIFY(!engine->FeedTransfer);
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
    fixture.registry->setValue(kKey, QStringLiteral("SecondLaunchFlag"), QStringLiteral("TRUE"));
    if (!setting.isNull())
        fixture.registry->setValue(kKey, QStringLiteral("automaticallyChecksForUpdates"), setting);
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QString());
    QCOMPARE(!fixture.resolver->asked.isEmpty(), checks);
    QCOMPARE(value(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));
}

void TestUpdaterEngine::secondLaunchFlagOtherThanTrue()
{
    fixture.registry->setValue(kKey, QStringLiteral("SecondLaunchFlag"), QStringLiteral("yes"));
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QString());
    QVERIFY(fixture.resolver->asked.isEmpty());
    QCOMPARE(value(QStringLiteral("SecondLaunchFlag")), QStringLiteral("true"));
}

void TestUpdaterEngine::userCheckWithRefusedHost()
{
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QString());
    fixture.registry->setValue(kKey, QStringLiteral("LastUpdateVersion"), QStringLiteral("3.9"));
    engine->CheckNow();
    QCOMPARE(fixture.messages->shown, QStringList{QStringLiteral("No Internet connection available.")});
    QCOMPARE(value(QStringLiteral("LastUpdateVersion")), QString());
    QVERIFY2(!engine->TransferMulti, "no transfer starts");
}

void TestUpdaterEngine::lookupDropsThePort()
{
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(QStringLiteral("https://user@updates.example.invalid:8443/f.xml"), QString());
    QCOMPARE(engine->FeedHost, QStringLiteral("user@updates.example.invalid:8443"));
    engine->CheckNow();
    QCOMPARE(fixture.resolver->asked, QStringList{QStringLiteral("updates.example.invalid")});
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
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QString());
    engine->UserInitiated = userInitiated;
    engine->ParseAppcast(text);
    QCOMPARE(fixture.messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!engine->openUpdateWindow());
}

void TestUpdaterEngine::offerOpensTheWindow()
{
    engine = std::make_unique<UpdaterEngine::Engine>(fixture.environment());
    engine->Init(kFeed, QString());
    engine->UserInitiated = true;
    engine->ParseAppcast(feedOffering("3.3"));
    QVERIFY(fixture.messages->shown.isEmpty());
    QCOMPARE(value(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
    UpdateWindow *window = engine->openUpdateWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->DownloadURL, QStringLiteral("https://h/setup.exe"));
    QCOMPARE(window->DownloadLength, qint64(10));

    // A second offer while it is open refills the same window.
    engine->ParseAppcast(feedOffering("3.4"));
    QCOMPARE(engine->openUpdateWindow(), window);
    QCOMPARE(
        window->Info2->text(),
        QStringLiteral(
            "Glintar Control 3.4 is now available\u2014you have 3.2.2. Would you like to download it now?"));
}

QTEST_MAIN(TestUpdaterEngine)
#include "tst_updater_engine.moc"
