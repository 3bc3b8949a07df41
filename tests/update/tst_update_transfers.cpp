// The updater's transfers against our own HTTPS server on 127.0.0.1, with a throwaway CA made by
// openssl: the feed check (answers, statuses, redirects, a refused downgrade, a reset, a
// certificate from another CA, a proxy asking for credentials) and the installer download
// (length and MD5 checks, the start of the installer, a slow body cancelled, a reset).
// No outside name is ever looked up: addresses are localhost, the resolver is a table, and the
// system proxy is the test's own.

#include "UpdaterFixture.h"
#include "support/HttpsTestServer.h"
#include "support/ProxyTestServer.h"
#include "support/TestCertificates.h"
#include "update/CurlMulti.h"
#include "update/UpdateWindow.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSslSocket>
#include <QTextBrowser>
#include <QtTest>

using namespace GlintarTest;

namespace {
constexpr int kWaitMs = 15000;

QByteArray feedOffering(const QByteArray &version)
{
    return "<rss><channel><item><enclosure sparkle:shortVersionString=\"" + version +
           "\" urlWin64=\"https://localhost/setup.exe\" lengthWin64=\"10\"/></item></channel></rss>";
}

bool underCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}
} // namespace

class TestUpdateTransfers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondLaunchFetchesTheFeed();
    void feedAnswers_data();
    void feedAnswers();
    void strangerCertificateFails();
    void proxyCredentialsStayOutOfTheLog();
    void releaseNotes();
    void download_data();
    void download();
    void scriptInstallerStartsAndQuits();
    void slowDownloadCancelled();
    void closingMidDownload();
    void quitMidDownload();

private:
    void checkFeed(const QByteArray &path, bool userInitiated);
    UpdateWindow &startDownload(const QByteArray &body, const QByteArray &md5, qint64 length,
                                HttpsTestServer::Reply reply = {});
    [[nodiscard]] QString registryValue(const QString &name) const
    {
        return fixture.registry->value(engine->RegistryKey, name);
    }

    UpdaterFixture fixture;
    QTemporaryDir tmp;
    std::unique_ptr<TestCertificates> certs;
    std::unique_ptr<HttpsTestServer> server;
    std::unique_ptr<HttpsTestServer> stranger;
    std::unique_ptr<UpdaterEngine::Engine> engine;
};

void TestUpdateTransfers::initTestCase()
{
    // Nothing here may leave the machine: libcurl would read these, and so would the provider.
    for (const char *name :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        qunsetenv(name);
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    certs = std::make_unique<TestCertificates>();
    if (!certs->ok() || !QSslSocket::supportsSsl()) {
        const QString why = certs->ok() ? QStringLiteral("no TLS backend for the test server") : certs->why();
        if (underCi())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    server = std::make_unique<HttpsTestServer>();
    stranger = std::make_unique<HttpsTestServer>();
    QVERIFY(server->start(certs->serverCertFile(), certs->serverKeyFile()));
    QVERIFY(stranger->start(certs->strangerCertFile(), certs->strangerKeyFile()));
}

void TestUpdateTransfers::init()
{
    fixture.reset();
    server->requestedPaths.clear();
    UpdaterEngine::Environment env = fixture.environment();
    env.caFile = certs->caFile();
    engine = std::make_unique<UpdaterEngine::Engine>(env);
}

void TestUpdateTransfers::cleanup()
{
    engine.reset();
}

void TestUpdateTransfers::checkFeed(const QByteArray &path, bool userInitiated)
{
    engine->Init(QString::fromLatin1(server->url(path)), QString());
    engine->CheckForUpdates(userInitiated);
    QVERIFY(engine->FeedTransfer);
    QTRY_VERIFY_WITH_TIMEOUT(!engine->FeedTransfer, kWaitMs);
}

void TestUpdateTransfers::secondLaunchFetchesTheFeed()
{
    server->setReply("/glintar-control/appcast-win64.xml", {200, feedOffering("3.3"), {}, 0, -1});
    const QString feed = QString::fromLatin1(server->url("/glintar-control/appcast-win64.xml"));
    engine->Init(feed, QString());
    QVERIFY2(!engine->FeedTransfer, "the first launch fetches nothing");
    engine = std::make_unique<UpdaterEngine::Engine>([&] {
        auto env = fixture.environment();
        env.caFile = certs->caFile();
        return env;
    }());
    engine->Init(feed, QString());
    QVERIFY(engine->FeedTransfer);
    QTRY_VERIFY_WITH_TIMEOUT(engine->openUpdateWindow(), kWaitMs);
    QCOMPARE(server->requestedPaths, QList<QByteArray>{"/glintar-control/appcast-win64.xml"});
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
    QVERIFY(!QFile::exists(fixture.logPath()));
}

void TestUpdateTransfers::feedAnswers_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("inLog"); // empty: no log written
    const QString failed =
        QStringLiteral("An error occurred in retrieving update information. Please try again later.");
    QTest::newRow("good") << QByteArray("/good") << true << "" << QByteArray();
    QTest::newRow("HTML with 200") << QByteArray("/html") << false << failed << QByteArray();
    QTest::newRow("no channel") << QByteArray("/nochannel") << false << failed << QByteArray();
    QTest::newRow("404") << QByteArray("/missing") << false << "" << QByteArray("< HTTP/1.1 404");
    QTest::newRow("500") << QByteArray("/s500") << false << "" << QByteArray("< HTTP/1.1 500");
    QTest::newRow("503") << QByteArray("/s503") << false << "" << QByteArray("< HTTP/1.1 503");
    QTest::newRow("403") << QByteArray("/s403") << false << "" << QByteArray("< HTTP/1.1 403");
    QTest::newRow("3 redirects followed") << QByteArray("/three1") << true << "" << QByteArray();
    QTest::newRow("4 redirects: too many")
        << QByteArray("/four1") << false << "" << QByteArray("< HTTP/1.1 302");
    QTest::newRow("https to http refused")
        << QByteArray("/tohttp") << false << "" << QByteArray("< HTTP/1.1 302");
    QTest::newRow("connection reset") << QByteArray("/reset") << false << "" << QByteArray("> GET /reset");
}

void TestUpdateTransfers::feedAnswers()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, offered);
    QFETCH(QString, message);
    QFETCH(QByteArray, inLog);
    server->setReply("/good", {200, feedOffering("3.3"), {}, 0, -1});
    server->setReply("/html", {200, "<!DOCTYPE html><html><body>Maintenance<br></body></html>", {}, 0, -1});
    server->setReply("/nochannel", {200, "<rss version=\"2.0\"></rss>", {}, 0, -1});
    for (int status : {500, 503, 403})
        server->setReply("/s" + QByteArray::number(status), {status, "error page", {}, 0, -1});
    server->setRedirect("/three1", server->url("/three2"));
    server->setRedirect("/three2", server->url("/three3"));
    server->setRedirect("/three3", "/good");
    for (int i = 1; i <= 4; ++i)
        server->setRedirect("/four" + QByteArray::number(i),
                            i < 4 ? server->url("/four" + QByteArray::number(i + 1)) : "/good");
    server->setRedirect("/tohttp", "http://127.0.0.1:" + QByteArray::number(server->serverPort()) + "/good");
    server->setReply("/reset", {200, QByteArray(4000, 'x'), {}, 0, 100});

    checkFeed(path, true);
    QCOMPARE(engine->openUpdateWindow() != nullptr, offered);
    QCOMPARE(fixture.messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    if (inLog.isEmpty()) {
        QVERIFY(!QFile::exists(fixture.logPath()));
        return;
    }
    QVERIFY2(fixture.log().contains(inLog), fixture.log().constData());
    const QFileDevice::Permissions mode = QFileInfo(fixture.logPath()).permissions();
    QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    QVERIFY2(!(mode & (QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther)),
             "the log is the owner's alone");
    if (path == "/four1")
        QCOMPARE(server->requestedPaths.size(), 4);
    if (path == "/tohttp")
        QCOMPARE(server->requestedPaths, QList<QByteArray>{"/tohttp"});
}

void TestUpdateTransfers::strangerCertificateFails()
{
    stranger->setReply("/feed", {200, feedOffering("3.3"), {}, 0, -1});
    engine->Init(QString::fromLatin1(stranger->url("/feed")), QString());
    engine->CheckNow();
    QTRY_VERIFY_WITH_TIMEOUT(!engine->FeedTransfer, kWaitMs);
    QVERIFY(!engine->openUpdateWindow());
    QVERIFY(fixture.messages->shown.isEmpty());
    QVERIFY2(!fixture.log().isEmpty(), "the failed transfer leaves its trace");
    QVERIFY(!fixture.log().contains("> GET /feed"));
}

void TestUpdateTransfers::proxyCredentialsStayOutOfTheLog()
{
    ProxyTestServer proxy;
    QVERIFY(proxy.start());
    fixture.proxy->setting = {true, QStringLiteral("127.0.0.1:") + QString::number(proxy.serverPort()),
                              QStringLiteral("agent"), QStringLiteral("s3cret-pw")};
    server->setReply("/feed", {200, feedOffering("3.3"), {}, 0, -1});
    checkFeed("/feed", true);
    QVERIFY(!engine->openUpdateWindow());
    QCOMPARE(proxy.requests.size(), 1);
    const QByteArray basic = QByteArray("agent:s3cret-pw").toBase64();
    QVERIFY2(proxy.requests.constFirst().contains(basic), "the proxy got the credentials");
    const QByteArray log = fixture.log();
    QVERIFY2(log.contains("Proxy-Authorization: [redacted]"), log.constData());
    QVERIFY(!log.contains(basic));
    QVERIFY(!log.contains("s3cret"));
}

void TestUpdateTransfers::releaseNotes()
{
    server->setReply("/notes.html",
                     {200, "<html><body><h1>What is new</h1><script>x()</script></body></html>", {}, 0, -1});
    engine->Init(QString::fromLatin1(server->url("/feed")), QString());
    UpdateWindow &w = engine->updateWindow();
    // Only https is fetched: the plain address is not even asked for.
    w.Init(QStringLiteral("3.3"),
           QStringLiteral("http://localhost:") + QString::number(server->serverPort()) +
               QStringLiteral("/notes.html"),
           QString(), 1, QString(), QStringLiteral("G"));
    QTest::qWait(100);
    QVERIFY(server->requestedPaths.isEmpty());
    QVERIFY(w.web->toPlainText().isEmpty());

    w.Init(QStringLiteral("3.3"), QString::fromLatin1(server->url("/notes.html")), QString(), 1, QString(),
           QStringLiteral("G"));
    QTRY_VERIFY_WITH_TIMEOUT(w.web->toPlainText().contains(QStringLiteral("What is new")), kWaitMs);
    QCOMPARE(server->requestedPaths, QList<QByteArray>{"/notes.html"});
    QVERIFY(fixture.messages->shown.isEmpty());
}

UpdateWindow &TestUpdateTransfers::startDownload(const QByteArray &body, const QByteArray &md5, qint64 length,
                                                 HttpsTestServer::Reply reply)
{
    reply.body = body;
    server->setReply("/setup.exe", reply);
    engine->Init(QString::fromLatin1(server->url("/feed")), QString());
    engine->SetLastUpdateVersion(QStringLiteral("3.3"));
    UpdateWindow &window = engine->updateWindow();
    window.Init(QStringLiteral("3.3"), QString(), QString::fromLatin1(server->url("/setup.exe")), length,
                QString::fromLatin1(md5), engine->AppName);
    window.InstallButton_Action(window.InstallButton);
    return window;
}

void TestUpdateTransfers::download_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("md5");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // empty: the installer was started
    QTest::addColumn<QString>("lastUpdateVersion");
    const QByteArray body(5000, 'i');
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex();
    const QString less = QStringLiteral("Failed to download file. We got less bytes than we should.");
    QTest::newRow("right, digest in upper case") << body << digest.toUpper() << qint64(5000) << 200 << ""
                                                 << "3.3";
    QTest::newRow("right, no digest") << body << QByteArray() << qint64(5000) << 200 << ""
                                      << "3.3";
    QTest::newRow("short") << body << digest << qint64(5001) << 200 << less << "3.3";
    QTest::newRow("long by one") << body << digest << qint64(4999) << 200 << less << "3.3";
    QTest::newRow("no length in the feed") << body << QByteArray() << qint64(0) << 200 << less << "3.3";
    QTest::newRow("wrong MD5") << body << QByteArray("0123456789abcdef0123456789abcdef") << qint64(5000)
                               << 200 << "Failed to download file. The file does not match the checksum."
                               << "3.3";
    QTest::newRow("404")
        << body << digest << qint64(5000) << 404
        << "Download failed with a network error.\n\nResult: 0 Response: 404\nFile not found on server."
        << "";
}

void TestUpdateTransfers::download()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, md5);
    QFETCH(qint64, length);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, lastUpdateVersion);
    HttpsTestServer::Reply reply;
    reply.status = status;
    UpdateWindow &window = startDownload(body, md5, length, reply);
    QVERIFY(window.CURLForDownload);
    QTRY_VERIFY_WITH_TIMEOUT(!window.CURLForDownload, kWaitMs);
    QCOMPARE(fixture.messages->shown.join(u'|'), message);
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), lastUpdateVersion);
    QCOMPARE(QFile::exists(fixture.logPath()), status != 200);
    if (!message.isEmpty()) {
        QVERIFY(fixture.launched.isEmpty());
        QCOMPARE(fixture.quits, 0);
        return;
    }
    QCOMPARE(fixture.launched.size(), 1);
    QCOMPARE(fixture.quits, 1);
    QFile written(fixture.launched.constFirst());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), body);
    QCOMPARE(QFileInfo(written).absolutePath(), QDir(tmp.path()).absolutePath());
    QCOMPARE(written.permissions() &
                 (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    written.remove();
}

void TestUpdateTransfers::scriptInstallerStartsAndQuits()
{
    // The real launch: a tiny shell "installer" that leaves a marker.
    const QString marker = QDir(tmp.path()).filePath(QStringLiteral("installer-ran"));
    const QByteArray script = "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n";
    UpdaterEngine::Environment env = fixture.environment();
    env.caFile = certs->caFile();
    env.launch = UpdaterEngine::Environment::forThisMachine().launch;
    engine = std::make_unique<UpdaterEngine::Engine>(env);
    UpdateWindow &window = startDownload(
        script, QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex(), script.size());
    QTRY_VERIFY_WITH_TIMEOUT(!window.CURLForDownload, kWaitMs);
    QVERIFY2(fixture.messages->shown.isEmpty(), qPrintable(fixture.messages->shown.join(u'|')));
    QCOMPARE(fixture.quits, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kWaitMs);
    QCOMPARE(window.bar->value(), 100);
}

void TestUpdateTransfers::slowDownloadCancelled()
{
    HttpsTestServer::Reply slow;
    slow.chunkBytes = 64;
    UpdateWindow &window = startDownload(QByteArray(1 << 20, 's'), {}, 1 << 20, slow);
    QPointer<UpdateWindow> guard(&window);
    QVERIFY2(!window.CancelButton->isEnabled(), "Cancel waits 2 s");
    QVERIFY(window.EnableCancelButtonTimer->isActive());
    QCOMPARE(window.EnableCancelButtonTimer->interval(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(window.bar->value() > 0 || server->requestedPaths.contains("/setup.exe"),
                             kWaitMs);
    window.EnableCancelButtonTimer_Action(); // the timer's 2 s, without waiting for them
    QVERIFY(window.CancelButton->isEnabled());
    QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(engine->TransferMulti->runningCount() == 0, kWaitMs);
    QVERIFY2(fixture.messages->shown.isEmpty(), "a cancel is silent");
    QVERIFY2(fixture.log().contains("> GET /setup.exe"), "the cancelled transfer's trace");
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
    QVERIFY(fixture.launched.isEmpty());
}

void TestUpdateTransfers::closingMidDownload()
{
    HttpsTestServer::Reply slow;
    slow.chunkBytes = 64;
    UpdateWindow &window = startDownload(QByteArray(1 << 20, 's'), {}, 1 << 20, slow);
    QTRY_VERIFY_WITH_TIMEOUT(server->requestedPaths.contains("/setup.exe"), kWaitMs);
    // The close box, then the window is gone before the transfer has noticed.
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!engine->openUpdateWindow());
    QTRY_VERIFY_WITH_TIMEOUT(engine->TransferMulti->runningCount() == 0, kWaitMs);
    QVERIFY(fixture.messages->shown.isEmpty());
    QVERIFY(fixture.log().contains("> GET /setup.exe"));

    // A reset mid-body with the window open is a network error.
    fixture.reset();
    HttpsTestServer::Reply reset;
    reset.resetAfter = 1000;
    UpdateWindow &again = startDownload(QByteArray(5000, 'r'), {}, 5000, reset);
    QTRY_VERIFY_WITH_TIMEOUT(!again.CURLForDownload, kWaitMs);
    QCOMPARE(fixture.messages->shown.size(), 1);
    QVERIFY(fixture.messages->shown.constFirst().startsWith(
        QStringLiteral("Download failed with a network error.\n\nResult: ")));
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), QString());
}

void TestUpdateTransfers::quitMidDownload()
{
    HttpsTestServer::Reply slow;
    slow.chunkBytes = 64;
    QPointer<UpdateWindow> window(&startDownload(QByteArray(1 << 20, 's'), {}, 1 << 20, slow));
    QTRY_VERIFY_WITH_TIMEOUT(server->requestedPaths.contains("/setup.exe"), kWaitMs);
    // The program ends with the download running: the window goes first, then the transfers.
    engine.reset();
    QVERIFY(!window);
    QTest::qWait(100); // the server side notices the closed connection
    QVERIFY(fixture.messages->shown.isEmpty());
}

QTEST_MAIN(TestUpdateTransfers)
#include "tst_update_transfers.moc"
