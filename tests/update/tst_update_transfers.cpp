// The updater's transfers against our own HTTPS server on 127.0.0.1, with a throwaway CA made by
// openssl: the feed check (answers, statuses, redirects, a refused downgrade, a reset, a
// certificate from another CA, a proxy asking for credentials) and the installer download
// (length and MD5 checks, the start of the installer, a slow body cancelled, a reset), a body
// far past its transfer's bound, a body at its bound, and release notes shown (their pages of
// every shape are tst_release_notes_shapes').
// No outside name is ever looked up: addresses are localhost, the resolver is a table, and the
// system proxy is the test's own.

#include "UpdaterFixture.h"
#include "support/CannotRun.h"
#include "support/HttpsTestServer.h"
#include "support/LogCapture.h"
#include "support/ProxyTestServer.h"
#include "support/TestCertificates.h"
#include "update/CurlMulti.h"
#include "update/CurlTransfer.h"
#include "update/EnvironmentProxy.h"
#include "update/window/ReleaseNotesView.h"
#include "update/window/UpdateWindow.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSslSocket>
#include <QTextBlock>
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
    void userNamesStayOutOfTheLog_data();
    void userNamesStayOutOfTheLog();
    void http2RepeatsNoCredentials();
    void releaseNotes();
    void download_data();
    void download();
    void scriptInstallerStartsAndQuits();
    void slowDownloadCancelled();
    void closingMidDownload();
    void quitMidDownload();
    void bodyFarPastItsBound_data();
    void bodyFarPastItsBound();
    void bodyAtItsBound_data();
    void bodyAtItsBound();

private:
    void checkFeed(const QByteArray &path, bool userInitiated);
    UpdateWindow &startDownload(const QByteArray &body, const QByteArray &md5, qint64 length,
                                HttpsTestServer::Reply reply = {});
    [[nodiscard]] QString registryValue(const QString &name) const
    {
        return mFixture.registry->value(mEngine->RegistryKey, name);
    }

    UpdaterFixture mFixture;
    QTemporaryDir mTmp;
    std::unique_ptr<TestCertificates> mCerts;
    std::unique_ptr<HttpsTestServer> mServer;
    std::unique_ptr<HttpsTestServer> mStranger;
    std::unique_ptr<UpdaterEngine::Engine> mEngine;
};

void TestUpdateTransfers::initTestCase()
{
    // Nothing here may leave the machine: libcurl would read these, and so would the provider.
    qputenv("TMPDIR", mTmp.path().toLocal8Bit());
    mCerts = loopbackCertificates();
    if (!mCerts)
        return;
    mServer = std::make_unique<HttpsTestServer>();
    mStranger = std::make_unique<HttpsTestServer>();
    QVERIFY(mServer->start(mCerts->serverCertFile(), mCerts->serverKeyFile()));
    QVERIFY(mStranger->start(mCerts->strangerCertFile(), mCerts->strangerKeyFile()));
}

void TestUpdateTransfers::init()
{
    mFixture.reset();
    mServer->requestedPaths.clear();
    UpdaterEngine::Environment env = mFixture.environment();
    env.caFile = mCerts->caFile();
    mEngine = std::make_unique<UpdaterEngine::Engine>(env);
}

void TestUpdateTransfers::cleanup()
{
    mEngine.reset();
}

void TestUpdateTransfers::checkFeed(const QByteArray &path, bool userInitiated)
{
    mEngine->Init(QString::fromLatin1(mServer->url(path)), QString());
    mEngine->CheckForUpdates(userInitiated);
    QVERIFY(mEngine->FeedTransfer);
    QTRY_VERIFY_WITH_TIMEOUT(!mEngine->FeedTransfer, kWaitMs);
}

void TestUpdateTransfers::secondLaunchFetchesTheFeed()
{
    mServer->setReply("/glintar-control/appcast-linux64.xml", {200, feedOffering("3.3"), {}, 0, -1});
    const QString feed = QString::fromLatin1(mServer->url("/glintar-control/appcast-linux64.xml"));
    mEngine->Init(feed, QString());
    QVERIFY2(!mEngine->FeedTransfer, "the first launch fetches nothing");
    mEngine = std::make_unique<UpdaterEngine::Engine>([&] {
        auto env = mFixture.environment();
        env.caFile = mCerts->caFile();
        return env;
    }());
    mEngine->Init(feed, QString());
    QVERIFY(mEngine->FeedTransfer);
    QTRY_VERIFY_WITH_TIMEOUT(mEngine->openUpdateWindow(), kWaitMs);
    QCOMPARE(mServer->requestedPaths, QList<QByteArray>{"/glintar-control/appcast-linux64.xml"});
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
    QVERIFY(!QFile::exists(mFixture.logPath()));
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
    mServer->setReply("/good", {200, feedOffering("3.3"), {}, 0, -1});
    mServer->setReply("/html", {200, "<!DOCTYPE html><html><body>Maintenance<br></body></html>", {}, 0, -1});
    mServer->setReply("/nochannel", {200, "<rss version=\"2.0\"></rss>", {}, 0, -1});
    for (int status : {500, 503, 403})
        mServer->setReply("/s" + QByteArray::number(status), {status, "error page", {}, 0, -1});
    mServer->setRedirect("/three1", mServer->url("/three2"));
    mServer->setRedirect("/three2", mServer->url("/three3"));
    mServer->setRedirect("/three3", "/good");
    for (int i = 1; i <= 4; ++i)
        mServer->setRedirect("/four" + QByteArray::number(i),
                             i < 4 ? mServer->url("/four" + QByteArray::number(i + 1)) : "/good");
    mServer->setRedirect("/tohttp",
                         "http://127.0.0.1:" + QByteArray::number(mServer->serverPort()) + "/good");
    mServer->setReply("/reset", {200, QByteArray(4000, 'x'), {}, 0, 100});

    checkFeed(path, true);
    QCOMPARE(mEngine->openUpdateWindow() != nullptr, offered);
    QCOMPARE(mFixture.messages->shown, message.isEmpty() ? QStringList() : QStringList{message});
    if (inLog.isEmpty()) {
        QVERIFY(!QFile::exists(mFixture.logPath()));
        return;
    }
    QVERIFY2(mFixture.log().contains(inLog), mFixture.log().constData());
    const QFileDevice::Permissions mode = QFileInfo(mFixture.logPath()).permissions();
    QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    QVERIFY2(!(mode & (QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther)),
             "the log is the owner's alone");
    if (path == "/four1")
        QCOMPARE(mServer->requestedPaths.size(), 4);
    if (path == "/tohttp")
        QCOMPARE(mServer->requestedPaths, QList<QByteArray>{"/tohttp"});
}

void TestUpdateTransfers::strangerCertificateFails()
{
    mStranger->setReply("/feed", {200, feedOffering("3.3"), {}, 0, -1});
    mEngine->Init(QString::fromLatin1(mStranger->url("/feed")), QString());
    mEngine->CheckNow();
    QTRY_VERIFY_WITH_TIMEOUT(!mEngine->FeedTransfer, kWaitMs);
    QVERIFY(!mEngine->openUpdateWindow());
    QVERIFY(mFixture.messages->shown.isEmpty());
    QVERIFY2(!mFixture.log().isEmpty(), "the failed transfer leaves its trace");
    QVERIFY(!mFixture.log().contains("> GET /feed"));
}

void TestUpdateTransfers::proxyCredentialsStayOutOfTheLog()
{
    ProxyTestServer proxy;
    QVERIFY(proxy.start());
    mFixture.proxy->setting = {true, QStringLiteral("127.0.0.1:") + QString::number(proxy.serverPort()),
                               QStringLiteral("agent"), QStringLiteral("s3cret-pw")};
    mServer->setReply("/feed", {200, feedOffering("3.3"), {}, 0, -1});
    checkFeed("/feed", true);
    QVERIFY(!mEngine->openUpdateWindow());
    QCOMPARE(proxy.requests.size(), 1);
    const QByteArray basic = QByteArray("agent:s3cret-pw").toBase64();
    QVERIFY2(proxy.requests.constFirst().contains(basic), "the proxy got the credentials");
    const QByteArray log = mFixture.log();
    QVERIFY2(log.contains("Proxy-Authorization: [redacted]"), log.constData());
    QVERIFY(!log.contains(basic));
    QVERIFY(!log.contains("s3cret"));
    QVERIFY2(!log.contains("'agent'"), log.constData());
}

void TestUpdateTransfers::userNamesStayOutOfTheLog_data()
{
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<QByteArray>("line"); // what the log says in place of the name
    QTest::newRow("user of https_proxy, proxy answers 407")
        << true << QByteArray("* Proxy auth using Basic with user '[redacted]'");
    QTest::newRow("user in the feed address")
        << false << QByteArray("* Server auth using Basic with user '[redacted]'");
}

void TestUpdateTransfers::userNamesStayOutOfTheLog()
{
    QFETCH(bool, viaProxy);
    QFETCH(QByteArray, line);
    ProxyTestServer proxy;
    QVERIFY(proxy.start());
    const QString proxyAddress =
        QStringLiteral("http://alice:pr0xy-pw@127.0.0.1:") + QString::number(proxy.serverPort());
    UpdaterEngine::Environment env = mFixture.environment();
    env.caFile = mCerts->caFile();
    // The real provider, reading a stand-in environment.
    env.proxy = std::make_shared<EnvironmentProxy>([&](const char *name) {
        return viaProxy && qstrcmp(name, "https_proxy") == 0 ? proxyAddress : QString();
    });
    mEngine = std::make_unique<UpdaterEngine::Engine>(env);
    QByteArray feed = mServer->url("/missing");
    if (!viaProxy)
        feed.replace("https://", "https://alice:s3rver-pw@");
    mEngine->Init(QString::fromLatin1(feed), QString());
    mEngine->CheckForUpdates(true);
    QVERIFY(mEngine->FeedTransfer);
    QTRY_VERIFY_WITH_TIMEOUT(!mEngine->FeedTransfer, kWaitMs);
    QCOMPARE(proxy.requests.size(), viaProxy ? 1 : 0);
    const QByteArray log = mFixture.log();
    QVERIFY2(log.contains(line), log.constData());
    for (const QByteArray secret : {"alice", "pr0xy-pw", "s3rver-pw"})
        QVERIFY2(!log.contains(secret), log.constData());
}

// Over HTTP/2, libcurl names every request header once more in its own text lines
// ("h2h3 [authorization: Basic ...]" in libcurl 7, "[HTTP/2] [1] [authorization: ...]" in 8).
void TestUpdateTransfers::http2RepeatsNoCredentials()
{
    HttpsTestServer h2;
    h2.offerHttp2 = true;
    QVERIFY(h2.start(mCerts->serverCertFile(), mCerts->serverKeyFile()));
    QByteArray feed = h2.url("/feed.xml");
    feed.replace("https://", "https://alice:s3rver-pw@");
    mEngine->Init(QString::fromLatin1(feed), QString());
    mEngine->CheckForUpdates(true);
    QVERIFY(mEngine->FeedTransfer);
    QTRY_VERIFY_WITH_TIMEOUT(!mEngine->FeedTransfer, kWaitMs);
    if (h2.http2Requests == 0 && !h2.requestedPaths.isEmpty())
        GLINTAR_CANNOT_RUN("no HTTP/2 between libcurl and the test server (libcurl without libnghttp2, or a "
                           "TLS backend without ALPN)");
    QCOMPARE(h2.http2Requests, 1);
    QVERIFY(h2.requestedPaths.isEmpty());
    const QByteArray log = mFixture.log();
    QVERIFY2(log.contains("< HTTP/2 404"), log.constData());
    QVERIFY2(log.contains("[authorization: [redacted]]"), log.constData());
    for (const QByteArray &secret :
         {QByteArray("alice:s3rver-pw").toBase64(), QByteArray("alice"), QByteArray("s3rver-pw")})
        QVERIFY2(!log.contains(secret), log.constData());
}

void TestUpdateTransfers::releaseNotes()
{
    const QByteArray notes =
        "<html><body><h1>What is new</h1><script>x()</script><p>Faster &amp; <b>safer</b>"
        "<ul><li>one<li>two</ul><table><tr><td>a<td>b</table><pre>x  y</pre></body></html>";
    mServer->setReply("/notes.html", {200, notes, {}, 0, -1});
    mEngine->Init(QString::fromLatin1(mServer->url("/feed")), QString());
    UpdateWindow &w = updateWindow(*mEngine);
    // Only https is fetched: the plain address is refused on the spot, not even asked for.
    const QString plain = QStringLiteral("http://localhost:") + QString::number(mServer->serverPort()) +
                          QStringLiteral("/notes.html");
    {
        GlintarTest::LogCapture log;
        w.Init(QStringLiteral("3.3"), plain, QString(), 1, QString(), QStringLiteral("G"));
        QVERIFY(log.has(QStringLiteral("INFO: Release notes not loaded (https only): ") + plain));
    }
    QVERIFY(mServer->requestedPaths.isEmpty());
    QVERIFY(w.web->toPlainText().isEmpty());

    w.Init(QStringLiteral("3.3"), QString::fromLatin1(mServer->url("/notes.html")), QString(), 1, QString(),
           QStringLiteral("G"));
    QTRY_VERIFY_WITH_TIMEOUT(w.web->toPlainText().contains(QStringLiteral("What is new")), kWaitMs);
    QCOMPARE(mServer->requestedPaths, QList<QByteArray>{"/notes.html"});
    // Notes of an ordinary shape are shown as the rich text they are, nothing of them lost.
    QTextDocument asWritten;
    asWritten.setHtml(QString::fromUtf8(notes));
    QCOMPARE(w.web->toPlainText(), asWritten.toPlainText());
    QCOMPARE(w.web->document()->firstBlock().blockFormat().headingLevel(), 1);
    QVERIFY(mFixture.messages->shown.isEmpty());
}

UpdateWindow &TestUpdateTransfers::startDownload(const QByteArray &body, const QByteArray &md5, qint64 length,
                                                 HttpsTestServer::Reply reply)
{
    reply.body = body;
    mServer->setReply("/setup.exe", reply);
    mEngine->Init(QString::fromLatin1(mServer->url("/feed")), QString());
    mEngine->SetLastUpdateVersion(QStringLiteral("3.3"));
    UpdateWindow &window = updateWindow(*mEngine);
    window.Init(QStringLiteral("3.3"), QString(), QString::fromLatin1(mServer->url("/setup.exe")), length,
                QString::fromLatin1(md5), mEngine->AppName);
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
    QTest::newRow("negative length in the feed")
        << body << QByteArray() << qint64(-5000) << 200 << less << "3.3";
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
    QCOMPARE(mFixture.messages->shown.join(u'|'), message);
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), lastUpdateVersion);
    QCOMPARE(QFile::exists(mFixture.logPath()), status != 200);
    if (!message.isEmpty()) {
        QVERIFY(mFixture.launched.isEmpty());
        QCOMPARE(mFixture.quits, 0);
        return;
    }
    QCOMPARE(mFixture.launched.size(), 1);
    QCOMPARE(mFixture.quits, 1);
    QFile written(mFixture.launched.constFirst());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), body);
    QCOMPARE(QFileInfo(written).absolutePath(), QDir(mTmp.path()).absolutePath());
    QCOMPARE(written.permissions() &
                 (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    written.remove();
}

void TestUpdateTransfers::scriptInstallerStartsAndQuits()
{
    // The real launch: a tiny shell "installer" that leaves a marker.
    const QString marker = QDir(mTmp.path()).filePath(QStringLiteral("installer-ran"));
    const QByteArray script = "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\n";
    UpdaterEngine::Environment env = mFixture.environment();
    env.caFile = mCerts->caFile();
    env.launch = UpdaterEngine::Environment::forThisMachine().launch;
    mEngine = std::make_unique<UpdaterEngine::Engine>(env);
    UpdateWindow &window = startDownload(
        script, QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex(), script.size());
    QTRY_VERIFY_WITH_TIMEOUT(!window.CURLForDownload, kWaitMs);
    QVERIFY2(mFixture.messages->shown.isEmpty(), qPrintable(mFixture.messages->shown.join(u'|')));
    QCOMPARE(mFixture.quits, 1);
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
    QTRY_VERIFY_WITH_TIMEOUT(window.bar->value() > 0 || mServer->requestedPaths.contains("/setup.exe"),
                             kWaitMs);
    window.EnableCancelButtonTimer_Action(); // the timer's 2 s, without waiting for them
    QVERIFY(window.CancelButton->isEnabled());
    QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(mEngine->TransferMulti->runningCount() == 0, kWaitMs);
    QVERIFY2(mFixture.messages->shown.isEmpty(), "a cancel is silent");
    QVERIFY2(mFixture.log().contains("> GET /setup.exe"), "the cancelled transfer's trace");
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), QStringLiteral("3.3"));
    QVERIFY(mFixture.launched.isEmpty());
}

void TestUpdateTransfers::closingMidDownload()
{
    HttpsTestServer::Reply slow;
    slow.chunkBytes = 64;
    UpdateWindow &window = startDownload(QByteArray(1 << 20, 's'), {}, 1 << 20, slow);
    QTRY_VERIFY_WITH_TIMEOUT(mServer->requestedPaths.contains("/setup.exe"), kWaitMs);
    // The close box, then the window is gone before the transfer has noticed.
    window.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mEngine->openUpdateWindow());
    QTRY_VERIFY_WITH_TIMEOUT(mEngine->TransferMulti->runningCount() == 0, kWaitMs);
    QVERIFY(mFixture.messages->shown.isEmpty());
    QVERIFY(mFixture.log().contains("> GET /setup.exe"));

    // A reset mid-body with the window open is a network error.
    mFixture.reset();
    HttpsTestServer::Reply reset;
    reset.resetAfter = 1000;
    UpdateWindow &again = startDownload(QByteArray(5000, 'r'), {}, 5000, reset);
    QTRY_VERIFY_WITH_TIMEOUT(!again.CURLForDownload, kWaitMs);
    QCOMPARE(mFixture.messages->shown.size(), 1);
    QVERIFY(mFixture.messages->shown.constFirst().startsWith(
        QStringLiteral("Download failed with a network error.\n\nResult: ")));
    QCOMPARE(registryValue(QStringLiteral("LastUpdateVersion")), QString());
}

void TestUpdateTransfers::quitMidDownload()
{
    HttpsTestServer::Reply slow;
    slow.chunkBytes = 64;
    QPointer<UpdateWindow> window(&startDownload(QByteArray(1 << 20, 's'), {}, 1 << 20, slow));
    QTRY_VERIFY_WITH_TIMEOUT(mServer->requestedPaths.contains("/setup.exe"), kWaitMs);
    // The program ends with the download running: the window goes first, then the transfers.
    mEngine.reset();
    QVERIFY(!window);
    // The server side notices the closed connection (and drops its socket): the transfer has
    // really ended, and still no message came.
    QTRY_VERIFY_WITH_TIMEOUT(mServer->findChildren<QSslSocket *>().isEmpty(), 20000);
    QVERIFY(mFixture.messages->shown.isEmpty());
}

void TestUpdateTransfers::bodyFarPastItsBound_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<qint64>("bound"); // the most the transfer keeps
    QTest::addColumn<QString>("message");
    QTest::newRow("feed, kept to 8 MiB")
        << "feed" << qint64(8) * 1024 * 1024
        << "An error occurred in retrieving update information. Please try again later.";
    QTest::newRow("installer of 5,000 bytes")
        << "installer" << qint64(5001) << "Failed to download file. We got less bytes than we should.";
}

// A server that sends 10 GiB where the transfer keeps a few megabytes or less: the transfer ends
// as soon as it has passed what it keeps, and tells the user what a body cut there tells. (The
// release notes' transfer keeps 4 MiB the same way: tst_release_notes_shapes shows a page past
// it as far as it was kept.)
void TestUpdateTransfers::bodyFarPastItsBound()
{
    QFETCH(QString, transfer);
    QFETCH(qint64, bound);
    QFETCH(QString, message);
    HttpsTestServer::Reply endless;
    endless.generatedBytes = qint64(10) * 1024 * 1024 * 1024;
    mServer->generatedBytesSent = 0;
    if (transfer == QLatin1String("feed")) {
        mServer->setReply("/endless", endless);
        checkFeed("/endless", true);
        if (QTest::currentTestFailed())
            return;
    } else {
        UpdateWindow &window = startDownload({}, {}, 5000, endless);
        QTRY_VERIFY_WITH_TIMEOUT(!window.CURLForDownload, kWaitMs);
        QVERIFY(mFixture.launched.isEmpty());
    }
    QCOMPARE(mFixture.messages->shown, QStringList{message});
    QVERIFY2(!QFile::exists(mFixture.logPath()), "a body cut at the bound leaves no transfer log");
    // The client has closed the connection; what the server sent before noticing is the bound
    // and what the two systems' socket buffers held, not the 10 GiB.
    QTRY_VERIFY_WITH_TIMEOUT(mServer->findChildren<QSslSocket *>().isEmpty(), kWaitMs);
    constexpr qint64 kSocketBuffers = 32 * 1024 * 1024;
    QVERIFY2(mServer->generatedBytesSent < bound + kSocketBuffers,
             qPrintable(QStringLiteral("%1 bytes sent").arg(mServer->generatedBytesSent)));
}

void TestUpdateTransfers::bodyAtItsBound_data()
{
    QTest::addColumn<qint64>("bodyBytes"); // sent by the server
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("result");
    QTest::newRow("empty body, bound 0") << qint64(0) << qint64(0) << 0;
    QTest::newRow("one byte, bound 0") << qint64(1) << qint64(0) << CurlTransfer::kResultCut;
    QTest::newRow("exactly the bound") << qint64(5000) << qint64(5000) << 0;
    QTest::newRow("one byte past the bound") << qint64(5001) << qint64(5000) << CurlTransfer::kResultCut;
    QTest::newRow("under the bound") << qint64(4999) << qint64(5000) << 0;
    QTest::newRow("10 GiB for 1 MiB")
        << qint64(10) * 1024 * 1024 * 1024 << qint64(1024 * 1024) << CurlTransfer::kResultCut;
}

// A transfer ended at its bound finishes with a result of its own, never as a whole body does,
// and keeps the body up to the bound; a body of exactly the bound is whole.
void TestUpdateTransfers::bodyAtItsBound()
{
    QFETCH(qint64, bodyBytes);
    QFETCH(qint64, bound);
    QFETCH(int, result);
    HttpsTestServer::Reply reply;
    QByteArray body;
    if (bodyBytes > 64 * 1024 * 1024) {
        reply.generatedBytes = bodyBytes;
    } else {
        body = QByteArray(bodyBytes, 'b');
        for (qint64 i = 0; i < bodyBytes; i += 97)
            body[i] = char('0' + i % 10); // a cut keeps the first bytes, not any bytes
        reply.body = body;
    }
    mServer->setReply("/body", reply);
    auto t = std::make_shared<CurlTransfer>();
    t->OptionURL = QString::fromLatin1(mServer->url("/body"));
    t->CollectOutputData = true;
    t->maxOutputBytes = bound;
    mEngine->ConfigureCURL(*t);
    std::optional<int> finished;
    t->Finished = [&finished](CurlTransfer &, int r) { finished = r; };
    mEngine->PerformAsync(t);
    QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), kWaitMs);
    QCOMPARE(*finished, result);
    QCOMPARE(t->GetInfoResponseCode(), 200L);
    QCOMPARE(t->OutputData.size(), std::min(bodyBytes, bound));
    if (!body.isEmpty())
        QCOMPARE(t->OutputData, body.first(std::min(bodyBytes, bound)));
}

GLINTAR_TEST_MAIN(TestUpdateTransfers)
#include "tst_update_transfers.moc"
