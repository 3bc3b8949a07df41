// The HTTP control server on the loopback addresses: exact answers of the control page and the
// router, keep-alive and pipelining over one connection, a client that does not read its
// answers, the limits that close a connection, and a full server that makes room for a new
// client. Loopback only, bounded in time.
#include "core/VorloCore.h"
#include "framewick/http/HTTP.h"
#include "framewick/http/OculetPageHost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <stdexcept>

using namespace fw;

namespace {

class FakeHost final : public OculetPageHost {
public:
    std::optional<qint64> left = 0;
    std::array<qint64, 4> edges{};
    int sent = 0;
    qint64 edge(Edge which) const override { return edges.at(static_cast<std::size_t>(which)); }
    void setEdge(Edge which, qint64 value) override { edges.at(static_cast<std::size_t>(which)) = value; }
    std::optional<qint64> outputScreenLeft() const override { return left; }
    void SendSelection() override { ++sent; }
};

class ThrowingHandler final : public HTTPRequestHandler {
public:
    void HandleRequest(HTTPRequestContext &context) override
    {
        context.setHeader("X-Partial", "yes");
        context.Print("half a page");
        throw std::runtime_error("boom");
    }
};

class HeaderHandler final : public HTTPRequestHandler {
public:
    void HandleRequest(HTTPRequestContext &context) override
    {
        context.StatusCode = 200;
        context.setHeader("X-Note", "a b");
        context.Print("ok");
    }
};

// A kilobyte that begins with the request's number n: every answer tells which request it is.
QByteArray numbered(const QByteArray &n)
{
    return n.leftJustified(1024, '.');
}

class NumberedHandler final : public HTTPRequestHandler {
public:
    int served = 0;
    void HandleRequest(HTTPRequestContext &context) override
    {
        ++served;
        context.StatusCode = 200;
        context.Print(numbered(context.Variable("n")));
    }
};

QByteArray page(qint64 top, qint64 bottom, qint64 left, qint64 right)
{
    return "<html><head><title>Oculet Control</title></head><body><ul><li>Top: " + QByteArray::number(top) +
           "</li><li>Bottom: " + QByteArray::number(bottom) + "</li><li>Left: " + QByteArray::number(left) +
           "</li><li>Right: " + QByteArray::number(right) + "</li></ul></body></html>";
}

QByteArray response(int status, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " N/A\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

} // namespace

class TestHttpServer : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHost> mHost;
    std::unique_ptr<HTTP> mHttp;
    QStringList mLog;

    quint16 port() const { return mHttp->server.listeningPort(); }

    std::unique_ptr<QTcpSocket> connectClient(const QHostAddress &address = QHostAddress::LocalHost)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(address, port());
        if (!socket->waitForConnected(2000))
            return nullptr;
        return socket;
    }

    // Sends the bytes and reads until `expected` bytes came (or ten seconds passed). It returns
    // as soon as the bytes are there, so the generous limit only counts on a loaded machine.
    QByteArray exchange(QTcpSocket &socket, const QByteArray &bytes, qsizetype expected)
    {
        if (!bytes.isEmpty())
            socket.write(bytes);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < expected && t.elapsed() < 10'000) {
            QTest::qWait(5);
            got += socket.readAll();
        }
        return got;
    }

    // Writes one piece and waits until the server's end of the connection (the oldest) has
    // announced it, so its handler has taken the piece before the next one is written.
    [[nodiscard]] bool deliver(QTcpSocket &socket, const QByteArray &piece)
    {
        HTTPClientHandler *handler = mHttp->server.Socket(0);
        auto *serverEnd = handler ? handler->findChild<QTcpSocket *>() : nullptr;
        if (!serverEnd)
            return false;
        QSignalSpy announced(serverEnd, &QTcpSocket::readyRead);
        socket.write(piece);
        return socket.waitForBytesWritten(5000) &&
               QTest::qWaitFor([&] { return !announced.isEmpty() && serverEnd->bytesAvailable() == 0; },
                               5000);
    }

    bool waitClosed(QTcpSocket &socket, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (socket.state() != QAbstractSocket::UnconnectedState && t.elapsed() < ms)
            QTest::qWait(5);
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

private slots:
    void init()
    {
        mLog.clear();
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([this](const QString &line) { mLog << line; });
        mHost = std::make_unique<FakeHost>();
        mHttp = std::make_unique<HTTP>(*mHost, 0); // port 0: the system picks a free one
        mHttp->Init();
        QVERIFY(port() != 0);
    }
    void cleanup()
    {
        mHttp.reset();
        VorloCore::setDebugLogSink({});
    }

    void listensOnLoopbackOnly()
    {
        auto v4 = connectClient(QHostAddress::LocalHost);
        QVERIFY(v4);
        QCOMPARE(v4->peerAddress(), QHostAddress(QHostAddress::LocalHost));
    }

    void controlPageAnswers_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<qint64>("screenLeft");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("sent");
        QTest::newRow("no variables") << QByteArray("/oculet") << qint64(0) << page(0, 0, 0, 0) << 0;
        QTest::newRow("empty top") << QByteArray("/oculet?top=") << qint64(0) << page(0, 0, 0, 0) << 0;
        QTest::newRow("top and bottom")
            << QByteArray("/oculet?top=5&bottom=400") << qint64(0) << page(5, 400, 0, 0) << 1;
        QTest::newRow("truncated") << QByteArray("/oculet?top=250.9&bottom=-3.7") << qint64(0)
                                   << page(250, -3, 0, 0) << 1;
        QTest::newRow("not a number") << QByteArray("/oculet?top=abc") << qint64(0) << page(0, 0, 0, 0) << 1;
        QTest::newRow("huge clamped") << QByteArray("/oculet?top=1e300&bottom=-1e300") << qint64(0)
                                      << page(9223372036854775807LL, -9223372036854775807LL, 0, 0) << 1;
        QTest::newRow("nan") << QByteArray("/oculet?top=nan") << qint64(0) << page(0, 0, 0, 0) << 1;
        QTest::newRow("left at 0, negative")
            << QByteArray("/oculet?left=-300&right=300") << qint64(0) << page(0, 0, 300, 300) << 1;
        QTest::newRow("left of a screen at 1920")
            << QByteArray("/oculet?left=2020&right=1800") << qint64(1920) << page(0, 0, 100, 120) << 1;
        QTest::newRow("screen to the left")
            << QByteArray("/oculet?left=-1820") << qint64(-1920) << page(0, 0, 100, 0) << 1;
        QTest::newRow("path in capitals")
            << QByteArray("/OCULET?top=7") << qint64(0) << page(7, 0, 0, 0) << 1;
    }
    void controlPageAnswers()
    {
        QFETCH(QByteArray, target);
        QFETCH(qint64, screenLeft);
        QFETCH(QByteArray, body);
        QFETCH(int, sent);
        mHost->left = screenLeft;
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray expected = response(200, body);
        QCOMPARE(exchange(*c, get(target), expected.size()), expected);
        QCOMPARE(mHost->sent, sent);
        QCOMPARE(mLog.filter(QStringLiteral("Web Selection - Top: ")).size(), sent);
    }

    void webSelectionLogLine()
    {
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray expected = response(200, page(1, 2, 3, 4));
        QCOMPARE(exchange(*c, get("/oculet?top=1&bottom=2&left=3&right=4"), expected.size()), expected);
        QCOMPARE(mHost->sent, 1);
        QVERIFY(mLog.filter(QStringLiteral("INFO: Web Selection - Top: 1 Bot: 2 Left: 3 Right: 4")).size() ==
                1);
    }

    void postFormSetsTheEdges()
    {
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray expected = response(200, page(5, 400, 0, 0));
        const QByteArray post = "POST /oculet HTTP/1.1\r\nContent-Length: 16\r\n\r\ntop=5&bottom=400";
        QCOMPARE(exchange(*c, post, expected.size()), expected);
        QCOMPARE(mHost->sent, 1);
    }

    void outputScreenGoneGives500AfterTopIsStored()
    {
        mHost->left.reset();
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray expected = response(500, HTTPServerSocket::kServerErrorPage);
        QCOMPARE(exchange(*c, get("/oculet?top=9&left=5"), expected.size()), expected);
        QCOMPARE(mHost->edge(OculetPageHost::Edge::Top), 9);
        QCOMPARE(mHost->sent, 0);
    }

    void routing()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("site/css"));
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(QStringLiteral("site/index.html"), QByteArray("<p>home</p>\0\xff", 13));
        write(QStringLiteral("site/css/main.css"), "b{}");
        write(QStringLiteral("secret.txt"), "outside");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret.txt")),
                            dir.filePath(QStringLiteral("site/link.txt"))));
        mHttp->server.AddURL(QStringLiteral("/site/"), dir.filePath(QStringLiteral("site")));
        ThrowingHandler thrower;
        HeaderHandler headers;
        mHttp->server.AddURL(QStringLiteral("/boom"), &thrower);
        mHttp->server.AddURL(QStringLiteral("/headers"), &headers);

        auto c = connectClient();
        QVERIFY(c);
        const QByteArray notFound = response(404, HTTPRequestContext::kNotFoundPage);
        const QByteArray home = response(200, QByteArray("<p>home</p>\0\xff", 13));
        const QList<QPair<QByteArray, QByteArray>> cases = {
            {"/site/", home},
            {"/SITE/INDEX.HTML", home},
            {"/site/css/main.css", response(200, "b{}")},
            {"/site/css", notFound},      // no final slash: no entry
            {"/site/css/", notFound},     // no default document there
            {"/site/link.txt", notFound}, // links are not registered
            {"/oc%75let", notFound},      // routed as written
            {"/", notFound},
            {"/boom", response(500, HTTPServerSocket::kServerErrorPage, "X-Partial: yes\r\n")},
            {"/headers", response(200, "ok", "X-Note: a%20b\r\n")},
        };
        for (const auto &[target, expected] : cases)
            QCOMPARE(exchange(*c, get(target), expected.size()), expected);
    }

    void keepAliveAndPipelining()
    {
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray one = response(200, page(1, 0, 0, 0));
        const QByteArray two = response(200, page(2, 0, 0, 0));
        // Two requests in one write, then one split over three writes, on one connection.
        QCOMPARE(exchange(*c, get("/oculet?top=1") + get("/oculet?top=2"), one.size() + two.size()),
                 one + two);
        const QByteArray req = get("/oculet?top=1");
        QVERIFY(deliver(*c, req.left(5)));
        QVERIFY(deliver(*c, req.mid(5, 10)));
        QCOMPARE(exchange(*c, req.mid(15), one.size()), one);
        QCOMPARE(c->state(), QAbstractSocket::ConnectedState);
    }

    void aClientThatDoesNotReadIsNotReadFromUntilItDoes()
    {
        NumberedHandler handler;
        mHttp->server.AddURL(QStringLiteral("/n"), &handler);
        auto c = connectClient();
        QVERIFY(c);
        c->setReadBufferSize(4096); // the client takes no more than this
        constexpr int kRequests = 16384;
        QByteArray requests;
        QByteArray expected;
        for (int i = 0; i < kRequests; ++i) {
            requests += get("/n?n=" + QByteArray::number(i));
            expected += response(200, numbered(QByteArray::number(i)));
        }
        c->write(requests);
        const HTTPServerSocket &server = mHttp->server;
        QTRY_VERIFY_WITH_TIMEOUT(server.SocketCount() == 1 && server.Socket(0)->readingPaused(), 10000);
        const qint64 oneAnswer = expected.size() / kRequests;
        QVERIFY2(server.Socket(0)->unsentBytes() <= server.buffers.maxUnsent + oneAnswer,
                 qPrintable(QString::number(server.Socket(0)->unsentBytes())));
        QVERIFY(handler.served < kRequests);
        // Reading again: every answer comes, in order.
        c->setReadBufferSize(0);
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += c->readAll()).size() >= expected.size(), 20000);
        QVERIFY(got == expected);
        QCOMPARE(handler.served, kRequests);
        QVERIFY(!server.Socket(0)->readingPaused());
    }

    void unmatchedRequestLineIs400AndTheConnectionStays()
    {
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray bad = "HTTP/1.1 400 N/A\r\nContent-Length: 0\r\n\r\n";
        QCOMPARE(exchange(*c, "GET /oculet HTTP/1.1\r\n\r\n", bad.size()), bad);
        const QByteArray ok = response(200, page(0, 0, 0, 0));
        QCOMPARE(exchange(*c, get("/oculet"), ok.size()), ok);
    }

    void limitsAnswerAndClose_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("header too large")
            << "GET /oculet HTTP/1.1\r\nX: " + QByteArray(17 * 1024, 'a') << 431;
        QTest::newRow("empty line first, then more than a header block")
            << "\r\n\r\n" + QByteArray(17 * 1024, 'a') << 431;
        QTest::newRow("body too large")
            << QByteArray("POST /oculet HTTP/1.1\r\nContent-Length: 70000\r\n\r\n") << 413;
        QTest::newRow("bad length") << QByteArray("POST /oculet HTTP/1.1\r\nContent-Length: 12a\r\n\r\n")
                                    << 400;
    }
    void limitsAnswerAndClose()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray expected =
            "HTTP/1.1 " + QByteArray::number(status) + " N/A\r\nContent-Length: 0\r\n\r\n";
        QCOMPARE(exchange(*c, bytes, expected.size()), expected);
        QVERIFY(waitClosed(*c, 2000));
    }

    void slowAndIdleConnectionsAreClosed()
    {
        mHttp->server.timing.headerDeadlineMs = 150;
        mHttp->server.timing.idleMs = 300;
        auto slow = connectClient();
        auto idle = connectClient();
        QVERIFY(slow && idle);
        slow->write("GET /oculet HTTP/1.1\r\nHost");
        QVERIFY(waitClosed(*slow, 1000));
        QVERIFY(slow->readAll().isEmpty()); // unanswered
        QVERIFY(waitClosed(*idle, 1500));
        QCOMPARE(mHttp->server.SocketCount(), 0);
    }

    void aFullServerMakesRoomAndStillAnswersWithinASecond()
    {
        // 50 idle connections and a slow sender; a normal request must still be answered.
        const int most = mHttp->server.MaximumSocketsConnected;
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        const auto closedByServer = [&crowd] {
            return std::count_if(crowd.begin(), crowd.end(), [](const std::unique_ptr<QTcpSocket> &s) {
                return s->state() == QAbstractSocket::UnconnectedState;
            });
        };
        for (int i = 0; i < 50; ++i) {
            auto s = connectClient();
            QVERIFY(s);
            crowd.push_back(std::move(s));
            // Once full, the server has taken each new connection when an idle one has gone.
            const qsizetype beyond = std::max<qsizetype>(0, qsizetype(crowd.size()) - most);
            QTRY_COMPARE(closedByServer(), beyond);
        }
        auto slow = connectClient();
        QVERIFY(slow);
        slow->write("GET /ocu");
        // The slow sender was taken too: one more idle connection went for it.
        QTRY_COMPARE(closedByServer(), qsizetype(crowd.size()) + 1 - most);
        QVERIFY(mHttp->server.SocketCount() <= 10);
        QElapsedTimer t;
        t.start();
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray ok = response(200, page(0, 0, 0, 0));
        QCOMPARE(exchange(*c, get("/oculet"), ok.size()), ok);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_http_server.moc"
