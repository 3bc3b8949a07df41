// The update engine's rules on their own: registry key, host and lookup name from the feed
// address, the application name, the system proxy text, the trace's redaction and decoding, and
// the text a failed download shows for each (result, status) pair.

#include "update/CurlTrace.h"
#include "update/EnvironmentProxy.h"
#include "update/HTTPSocket.h"
#include "update/UpdaterRules.h"

#include <QtTest>

using namespace UpdaterEngine;

class TestUpdaterRules : public QObject {
    Q_OBJECT
private slots:
    void feedAddress_data();
    void feedAddress();
    void appName_data();
    void appName();
    void proxyText_data();
    void proxyText();
    void environmentProxyKeepsCredentialsApart();
    void leadingNumber_data();
    void leadingNumber();
    void traceRedactsSecrets();
    void traceRedactsEveryForm_data();
    void traceRedactsEveryForm();
    void logTextDecoding_data();
    void logTextDecoding();
    void networkFailureText_data();
    void networkFailureText();
};

void TestUpdaterRules::feedAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("lookup");
    QTest::newRow("release feed") << "https://updates.example.com/glintar-control/appcast-linux64.xml"
                                  << "https--updates.example.com-glintar-control-appcast-linux64.xml"
                                  << "updates.example.com"
                                  << "updates.example.com";
    QTest::newRow("pre-release feed")
        << "https://updates.example.com/glintar-control/appcast-linux64-beta.xml"
        << "https--updates.example.com-glintar-control-appcast-linux64-beta.xml"
        << "updates.example.com"
        << "updates.example.com";
    QTest::newRow("port stays in host, lookup drops it") << "https://localhost:8443/a.xml"
                                                         << "https--localhost8443-a.xml"
                                                         << "localhost:8443"
                                                         << "localhost";
    QTest::newRow("user info") << "https://me:pw@host.example:1/x"
                               << "https--mepw@host.example1-x"
                               << "me:pw@host.example:1"
                               << "host.example";
    QTest::newRow("no path") << "https://host.example"
                             << "https--host.example"
                             << "host.example"
                             << "host.example";
    QTest::newRow("no //") << "host.example/feed.xml"
                           << "host.example-feed.xml"
                           << ""
                           << "";
    QTest::newRow("ipv6") << "https://[::1]:8443/f"
                          << "https--[1]8443-f"
                          << "[::1]:8443"
                          << "::1";
}

void TestUpdaterRules::feedAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, host);
    QFETCH(QString, lookup);
    QCOMPARE(RegistryKeyName(url), key);
    QCOMPARE(HostOfURL(url), host);
    QCOMPARE(LookupName(HostOfURL(url)), lookup);
}

void TestUpdaterRules::appName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("exe") << "Glintar Control.exe"
                         << "Glintar Control";
    QTest::newRow("desktop name") << "Glintar Control"
                                  << "Glintar Control";
    QTest::newRow("debug exe: first removal only per suffix") << "App.debug.exe"
                                                              << "App";
    QTest::newRow("case ignored") << "Tool.EXE"
                                  << "Tool";
    QTest::newRow("anywhere in the name") << "my.exetool.app"
                                          << "mytool";
}

void TestUpdaterRules::appName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(AppNameFromExecutable(file), name);
}

void TestUpdaterRules::proxyText_data()
{
    QTest::addColumn<bool>("usingProxy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // The socket starts with "old":9 so "kept" shows.
    QTest::newRow("single host:port") << true << "proxy.lan:3128"
                                      << "proxy.lan" << 3128;
    QTest::newRow("not using") << false << "proxy.lan:3128"
                               << "old" << 9;
    QTest::newRow("empty") << true << ""
                           << "old" << 9;
    QTest::newRow("list: http entry") << true << "ftp=f:21 http=h.lan:8080 https=s:443"
                                      << "h.lan" << 8080;
    QTest::newRow("list: later http wins") << true << "http=a:1 http=b:2"
                                           << "b" << 2;
    QTest::newRow("list: http without port sets host only") << true << "https=s:443 http=h.lan"
                                                            << "h.lan" << 9;
    QTest::newRow("list: no http entry") << true << "https=s:443 ftp=f:21"
                                         << "old" << 9;
    QTest::newRow("semicolons: one field, applied whole") << true << "http=h:8080;https=s:443"
                                                          << "http=h" << 8080;
    QTest::newRow("port with fraction and tail") << true << "h:81.9x:7"
                                                 << "h" << 81;
    QTest::newRow("port 0 keeps the port") << true << "h:0"
                                           << "h" << 9;
    QTest::newRow("empty host keeps the address") << true << ":8080"
                                                  << "old" << 8080;
}

void TestUpdaterRules::proxyText()
{
    HTTPSocket socket;
    socket.HTTPProxyAddress = QStringLiteral("old");
    socket.HTTPProxyPort = 9;
    QFETCH(bool, usingProxy);
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(int, port);
    ReadWindowsProxy(socket, usingProxy, text);
    QCOMPARE(socket.HTTPProxyAddress, address);
    QCOMPARE(socket.HTTPProxyPort, port);
}

void TestUpdaterRules::environmentProxyKeepsCredentialsApart()
{
    const EnvironmentProxy proxy([](const char *name) {
        return QByteArray(name) == "https_proxy" ? QStringLiteral("http://us%40er:s3cr%3At@proxy.lan:3128/")
                                                 : QString();
    });
    const SystemProxySetting s = proxy.query();
    QVERIFY(s.UsingProxy);
    QCOMPARE(s.Proxy, QStringLiteral("proxy.lan:3128"));
    QCOMPARE(s.userName, QStringLiteral("us@er"));
    QCOMPARE(s.password, QStringLiteral("s3cr:t"));

    // The text goes through the same parser as any system proxy text.
    HTTPSocket socket;
    ReadWindowsProxy(socket, s.UsingProxy, s.Proxy);
    QCOMPARE(socket.proxyOption(), QStringLiteral("proxy.lan:3128"));

    const EnvironmentProxy none([](const char *) { return QString(); });
    QVERIFY(!none.query().UsingProxy);
    const EnvironmentProxy bare([](const char *name) {
        return QByteArray(name) == "HTTP_PROXY" ? QStringLiteral("10.0.0.1:8080") : QString();
    });
    QCOMPARE(bare.query().Proxy, QStringLiteral("10.0.0.1:8080"));
}

void TestUpdaterRules::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("whole") << "123456" << qint64(123456);
    QTest::newRow("fraction dropped") << "12.9" << qint64(12);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("blanks first") << "  42" << qint64(42);
    QTest::newRow("saturates") << "99999999999999999999999" << std::numeric_limits<qint64>::max();
}

void TestUpdaterRules::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(LeadingNumber(text), value);
}

void TestUpdaterRules::traceRedactsSecrets()
{
    QByteArray trace;
    CurlTrace::append(trace, CurlTrace::Kind::HeaderOut,
                      "GET / HTTP/1.1\r\nHost: h\r\nAuthorization: Basic dTpw\r\n"
                      "proxy-authorization: Basic c2VjcmV0\r\nCookie: id=1\r\n\r\n",
                      1 << 20);
    CurlTrace::append(trace, CurlTrace::Kind::HeaderIn, "Set-Cookie: s=2; Path=/\r\n", 1 << 20);
    CurlTrace::append(trace, CurlTrace::Kind::Text, "Connected to h\n", 1 << 20);
    QCOMPARE(trace, QByteArray("> GET / HTTP/1.1\n> Host: h\n> Authorization: [redacted]\n"
                               "> proxy-authorization: [redacted]\n> Cookie: [redacted]\n> \n"
                               "< Set-Cookie: [redacted]\n* Connected to h\n"));

    QByteArray bounded;
    CurlTrace::append(bounded, CurlTrace::Kind::Text, "first\nsecond\n", 10);
    QCOMPARE(bounded, QByteArray("* first\n"));
}

void TestUpdaterRules::traceRedactsEveryForm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("trace");
    const int text = int(CurlTrace::Kind::Text);
    const int in = int(CurlTrace::Kind::HeaderIn);
    QTest::newRow("proxy user") << text << QByteArray("Proxy auth using Basic with user 'alice'\n")
                                << QByteArray("* Proxy auth using Basic with user '[redacted]'\n");
    QTest::newRow("server user") << text << QByteArray("Server auth using Digest with user 'bob'\r\n")
                                 << QByteArray("* Server auth using Digest with user '[redacted]'\n");
    QTest::newRow("quote in the name") << text << QByteArray("Proxy auth using Basic with user 'o'neil'\n")
                                       << QByteArray("* Proxy auth using Basic with user '[redacted]'\n");
    QTest::newRow("unterminated") << text << QByteArray("Server auth using Basic with user 'carol")
                                  << QByteArray("* Server auth using Basic with user '[redacted]\n");
    QTest::newRow("address with user and password")
        << text << QByteArray("Issue another request to this URL: 'https://dave:pw@h.example:8/x?y#z'\n")
        << QByteArray("* Issue another request to this URL: 'https://[redacted]@h.example:8/x?y#z'\n");
    QTest::newRow("two addresses, one with a user")
        << in << QByteArray("Link: <http://h/a>, <https://eve@h/b>\r\n")
        << QByteArray("< Link: <http://h/a>, <https://[redacted]@h/b>\n");
    QTest::newRow("@ past the host is no user")
        << text << QByteArray("GET https://h/a@b x@y\n") << QByteArray("* GET https://h/a@b x@y\n");
    QTest::newRow("other text unchanged") << text << QByteArray("Connected to 127.0.0.1 port 8 (#0)\n")
                                          << QByteArray("* Connected to 127.0.0.1 port 8 (#0)\n");
    // libcurl repeats the headers of an HTTP/2 or HTTP/3 request in its own text lines.
    const int out = int(CurlTrace::Kind::HeaderOut);
    QTest::newRow("h2h3 authorization (libcurl 7)")
        << text << QByteArray("h2h3 [authorization: Basic YWxpY2U6czNydmVyLXB3]\n")
        << QByteArray("* h2h3 [authorization: [redacted]]\n");
    QTest::newRow("h2h3 proxy-authorization")
        << text << QByteArray("h2h3 [proxy-authorization: Basic c2VjcmV0]\r\n")
        << QByteArray("* h2h3 [proxy-authorization: [redacted]]\n");
    QTest::newRow("h2h3 cookie") << text << QByteArray("h2h3 [cookie: id=1; s=2]\n")
                                 << QByteArray("* h2h3 [cookie: [redacted]]\n");
    QTest::newRow("HTTP/2 stream authorization (libcurl 8)")
        << text << QByteArray("[HTTP/2] [1] [authorization: Basic YWxpY2U6czNydmVyLXB3]\n")
        << QByteArray("* [HTTP/2] [1] [authorization: [redacted]]\n");
    QTest::newRow("HTTP/2 stream cookie") << text << QByteArray("[HTTP/2] [3] [cookie: a=b]\n")
                                          << QByteArray("* [HTTP/2] [3] [cookie: [redacted]]\n");
    QTest::newRow("HTTP/3 stream proxy-authorization")
        << text << QByteArray("[HTTP/3] [0] [proxy-authorization: Basic c2VjcmV0]\n")
        << QByteArray("* [HTTP/3] [0] [proxy-authorization: [redacted]]\n");
    QTest::newRow("set-cookie in brackets") << text << QByteArray("[HTTP/2] [1] [set-cookie: s=2; Path=/]\n")
                                            << QByteArray("* [HTTP/2] [1] [set-cookie: [redacted]]\n");
    QTest::newRow("capitals") << text << QByteArray("h2h3 [Authorization: Basic dTpw]\n")
                              << QByteArray("* h2h3 [Authorization: [redacted]]\n");
    QTest::newRow("] inside the value") << text << QByteArray("[HTTP/2] [1] [cookie: a=]b]\n")
                                        << QByteArray("* [HTTP/2] [1] [cookie: [redacted]]\n");
    QTest::newRow("no closing bracket") << text << QByteArray("h2h3 [authorization: Basic dTpw")
                                        << QByteArray("* h2h3 [authorization: [redacted]\n");
    QTest::newRow("header form as a text line")
        << text << QByteArray("Cookie: id=1\n") << QByteArray("* Cookie: [redacted]\n");
    QTest::newRow("other HTTP/2 headers kept")
        << text << QByteArray("[HTTP/2] [1] [:authority: localhost:8443]\nh2h3 [user-agent: x]\n")
        << QByteArray("* [HTTP/2] [1] [:authority: localhost:8443]\n* h2h3 [user-agent: x]\n");
    QTest::newRow("a longer name is another header")
        << text << QByteArray("h2h3 [x-authorization-hint: basic]\n")
        << QByteArray("* h2h3 [x-authorization-hint: basic]\n");
    QTest::newRow("stream opened for an address with a user")
        << text << QByteArray("[HTTP/2] [1] OPENED stream for https://alice:pw@h.example:8/feed\n")
        << QByteArray("* [HTTP/2] [1] OPENED stream for https://[redacted]@h.example:8/feed\n");
    QTest::newRow("HTTP/2 request as header lines")
        << out << QByteArray("GET /feed HTTP/2\r\nHost: h\r\nauthorization: Basic dTpw\r\n\r\n")
        << QByteArray("> GET /feed HTTP/2\n> Host: h\n> authorization: [redacted]\n> \n");
    QTest::newRow("HTTP/2 answer as header lines") << in << QByteArray("HTTP/2 200 \r\nset-cookie: s=2\r\n")
                                                   << QByteArray("< HTTP/2 200 \n< set-cookie: [redacted]\n");
    QTest::newRow("header line with blanks before the colon")
        << out << QByteArray("Cookie : id=1\r\n") << QByteArray("> Cookie : [redacted]\n");
}

void TestUpdaterRules::traceRedactsEveryForm()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, trace);
    QByteArray written;
    CurlTrace::append(written, static_cast<CurlTrace::Kind>(kind), data, 1 << 20);
    QCOMPARE(written, trace);
}

void TestUpdaterRules::logTextDecoding_data()
{
    QTest::addColumn<QByteArray>("trace");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8, CR LF and CR")
        << QByteArray("a\r\nb\rc\xc3\xa9\n") << QString::fromUtf8("a\nb\nc\u00e9\n");
    QTest::newRow("not utf-8: latin-1") << QByteArray("caf\xe9\r\n") << QString::fromUtf8("caf\u00e9\n");
}

void TestUpdaterRules::logTextDecoding()
{
    QFETCH(QByteArray, trace);
    QFETCH(QString, text);
    QCOMPARE(QString::fromUtf8(TransferLogText(trace)), text);
}

void TestUpdaterRules::networkFailureText_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("tail");
    QTest::newRow("404") << 0 << 404 << "Result: 0 Response: 404\nFile not found on server.";
    QTest::newRow("500") << 0 << 500 << "Result: 0 Response: 500\nInternal Server Error.";
    QTest::newRow("503") << 0 << 503 << "Result: 0 Response: 503\nService Unavailable.";
    QTest::newRow("403: empty reason") << 0 << 403 << "Result: 0 Response: 403\n";
    QTest::newRow("6 without response")
        << 6 << 0 << "Result: 6 Response: 0\nFailed to find IP for update server.";
    QTest::newRow("5") << 5 << 0 << "Result: 5 Response: 0\nFailed to find IP for proxy server.";
    QTest::newRow("7") << 7 << 0 << "Result: 7 Response: 0\nFailed to connect to server.";
    QTest::newRow("27") << 27 << 0 << "Result: 27 Response: 0\nOut of memory.";
    QTest::newRow("status overrides result") << 7 << 503 << "Result: 7 Response: 503\nService Unavailable.";
    QTest::newRow("unknown result") << 60 << 0 << "Result: 60 Response: 0\n";
}

void TestUpdaterRules::networkFailureText()
{
    QFETCH(int, result);
    QFETCH(int, status);
    const std::optional<QString> text = UpdaterEngine::NetworkFailureText(result, status);
    QVERIFY(text);
    QFETCH(QString, tail);
    QCOMPARE(*text, QStringLiteral("Download failed with a network error.\n\n") + tail);
    // An abort from our side (the window closed, Cancel) says nothing, whatever the status.
    QVERIFY(!UpdaterEngine::NetworkFailureText(42, status));
}

QTEST_GUILESS_MAIN(TestUpdaterRules)
#include "tst_updater_rules.moc"
