// The HTTP control server on the loopback addresses: exact answers of the control page and the
// router, keep-alive and pipelining over one connection, a client that does not read its
// answers, a client that ends its sending side, the limits and deadlines that close a
// connection, and a full server that makes room for a new client whatever the others do. The
// server's deadlines run on a clock the test moves; loopback only, bounded in time.
#include "core/VorloCore.h"
#include "framewick/http/Deadline.h"
#include "framewick/http/HTTP.h"
#include "framewick/http/OculetPageHost.h"
#include "support/framewick/ManualHTTPClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

#include <arpa/inet.h>
#include <cerrno>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;
using namespace Qt::StringLiterals;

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

// A kilobyte (or kb kilobytes) that begins with the request's number n: every answer tells which
// request it is.
QByteArray numbered(const QByteArray &n, int kb = 1)
{
    return n.leftJustified(kb * 1024, '.');
}

class NumberedHandler final : public HTTPRequestHandler {
public:
    int served = 0;
    void HandleRequest(HTTPRequestContext &context) override
    {
        ++served;
        context.StatusCode = 200;
        const int kb = std::clamp(context.Variable("kb").toInt(), 1, 64);
        context.Print(numbered(context.Variable("n"), kb));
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

// A client that holds one connection which has sent one byte ("G") and opens a new one the
// moment the server closes it.
class Churner : public QObject {
public:
    explicit Churner(quint16 port) : mPort(port) { open(); }
    ~Churner() override { mStopping = true; }
    Churner(const Churner &) = delete;
    Churner &operator=(const Churner &) = delete;
    // Whether a connection of it has been up and sent its byte.
    bool sent = false;
    int reconnections = 0;

private:
    void open()
    {
        auto *socket = new QTcpSocket(this);
        mSocket = socket;
        connect(socket, &QTcpSocket::connected, socket, [this, socket] {
            socket->write("G");
            socket->flush();
            sent = true;
        });
        const auto gone = [this, socket] {
            if (mStopping || socket->property("gone").toBool() ||
                socket->state() != QAbstractSocket::UnconnectedState)
                return;
            socket->setProperty("gone", true);
            socket->deleteLater();
            ++reconnections;
            open();
        };
        connect(socket, &QTcpSocket::disconnected, this, gone);
        connect(socket, &QAbstractSocket::errorOccurred, this, gone);
        connect(socket, &QAbstractSocket::stateChanged, this, gone);
        socket->connectToHost(QHostAddress::LocalHost, mPort);
    }

    quint16 mPort;
    QPointer<QTcpSocket> mSocket;
    bool mStopping = false;
};

// Opens connections one at a time, each of which sends firstBytes (none: nothing) once it is up
// and nothing after, and closes its end of each one the server has closed. At most kMostOpen are
// open at once (the oldest goes first beyond it), so that connections the system holds queued do
// not pile up without end.
class Flood {
public:
    Flood(quint16 port, QByteArray firstBytes) : mPort(port), mFirstBytes(std::move(firstBytes)) {}
    ~Flood()
    {
        for (const int fd : mOpen)
            ::close(fd);
    }
    Flood(const Flood &) = delete;
    Flood &operator=(const Flood &) = delete;

    void openOne()
    {
        reap();
        if (mOpen.size() >= kMostOpen) {
            std::erase(mUnsent, mOpen.front());
            ::close(mOpen.front());
            mOpen.pop_front();
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(mPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            ::close(fd);
            return;
        }
        mOpen.push_back(fd);
        if (!mFirstBytes.isEmpty())
            mUnsent.push_back(fd);
        ++opened;
        sendFirstBytes();
    }
    int opened = 0;

private:
    static constexpr std::size_t kMostOpen = 200;
    // A connection still on its way takes nothing yet: it is tried again with the next one.
    void sendFirstBytes()
    {
        std::erase_if(mUnsent, [this](int fd) {
            const ssize_t sent = ::send(fd, mFirstBytes.constData(), std::size_t(mFirstBytes.size()),
                                        MSG_DONTWAIT | MSG_NOSIGNAL);
            return sent == mFirstBytes.size() || (sent < 0 && errno != EAGAIN && errno != ENOTCONN);
        });
    }
    void reap()
    {
        std::vector<pollfd> fds;
        for (const int fd : mOpen)
            fds.push_back({fd, POLLIN, 0});
        if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0)
            return;
        for (const pollfd &p : fds) {
            char byte = 0;
            if (p.revents != 0 && ::recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0 && errno != EAGAIN) {
                ::close(p.fd);
                std::erase(mOpen, p.fd);
                std::erase(mUnsent, p.fd);
            }
        }
    }

    quint16 mPort;
    QByteArray mFirstBytes;
    std::deque<int> mOpen;
    std::deque<int> mUnsent;
};

} // namespace

class TestHttpServer : public QObject {
    Q_OBJECT

    FramewickTest::ManualHTTPClock mClock;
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

    // A client whose system takes little ahead of it (a small receive window from the first
    // packet on) and that takes 1 KiB at a time: what it does not read waits in the server.
    std::unique_ptr<QTcpSocket> connectWithSmallWindow()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int size = 4096;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
            if (fd >= 0)
                ::close(fd);
            return nullptr;
        }
        auto socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(1024);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            return nullptr;
        }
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

    // Writes one piece and waits until the server's end of the connection (the one holding the
    // place at index) has read it, so its handler has taken the piece before the next one is
    // written.
    [[nodiscard]] bool deliver(QTcpSocket &socket, const QByteArray &piece, int index = 0)
    {
        const QPointer<HTTPClientHandler> handler = mHttp->server.Socket(index);
        if (!handler)
            return false;
        const qint64 before = handler->receivedBytes();
        socket.write(piece);
        return socket.waitForBytesWritten(5000) &&
               QTest::qWaitFor([&] { return handler && handler->receivedBytes() >= before + piece.size(); },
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

    // Pipelines numbered requests on a client that takes nothing (connectWithSmallWindow) until
    // the server (its oldest connection) stops reading for want of the client taking its answers.
    [[nodiscard]] bool pipelineUntilPaused(QTcpSocket &socket)
    {
        QByteArray batch;
        for (int i = 0; i < 256; ++i)
            batch += get("/n?n=" + QByteArray::number(i));
        const QPointer<HTTPClientHandler> handler = mHttp->server.Socket(0);
        qint64 sent = 0;
        for (int round = 0; round < 400 && handler && !handler->readingPaused(); ++round) {
            socket.write(batch);
            sent += batch.size();
            (void)QTest::qWaitFor(
                [&] { return !handler || handler->readingPaused() || handler->receivedBytes() >= sent; },
                5000);
        }
        return handler && handler->readingPaused();
    }

    enum Shape { Dribble, EverySevenSeconds, SlowReader };
    struct Attacker {
        std::unique_ptr<QTcpSocket> socket;
        qsizetype at = 0; // the dribbler's next byte
    };

    // One move of an attacker of the shape at time t (its own moments are offset from 0 by
    // offset); a connection the server closed is opened again first.
    void act(Attacker &a, Shape shape, qint64 t, qint64 offset)
    {
        static const QByteArray kLong =
            "GET /oculet HTTP/1.1\r\nHost: localhost\r\nX-Pad: " + QByteArray(200, 'a') + "\r\n\r\n";
        if (!a.socket || a.socket->state() != QAbstractSocket::ConnectedState) {
            a.socket = shape == SlowReader ? connectWithSmallWindow() : connectClient();
            a.at = 0;
            if (!a.socket)
                return;
            if (shape == EverySevenSeconds)
                a.socket->write("G");
            if (shape == SlowReader) {
                // 16 KiB answers: a few hundred fill what the system holds for the connection.
                a.socket->write(get("/n?n=1&kb=16").repeated(500));
            }
            a.socket->flush();
            return;
        }
        switch (shape) {
        case Dribble:
            a.socket->write(kLong.mid(a.at++ % kLong.size(), 1));
            (void)a.socket->readAll();
            break;
        case EverySevenSeconds:
            if (t >= offset && (t - offset) % 7000 == 0)
                a.socket->write("ET /oculet HTTP/1.1\r\nHost: localhost\r\n\r\nG");
            (void)a.socket->readAll();
            break;
        case SlowReader:
            (void)a.socket->read(1024);
            break;
        }
        a.socket->flush();
    }

    // n clients that each hold a connection with one byte and open a new one the moment the
    // server closes theirs, once each has sent its byte and the places are full (or all of them
    // hold one). Empty when they could not get there.
    std::vector<std::unique_ptr<Churner>> reconnectingClients(int n)
    {
        std::vector<std::unique_ptr<Churner>> crowd;
        for (int i = 0; i < n; ++i)
            crowd.push_back(std::make_unique<Churner>(port()));
        const int places = std::min(n, mHttp->server.MaximumSocketsConnected);
        if (!QTest::qWaitFor(
                [&] {
                    return std::all_of(crowd.begin(), crowd.end(), [](const auto &c) { return c->sent; }) &&
                           mHttp->server.SocketCount() == places;
                },
                10000))
            crowd.clear();
        return crowd;
    }

    // How a normal client sends its request: the first cut bytes firstMs after it connects (0:
    // as it connects), the rest gapMs after them (-1: all in the first write).
    struct Sending {
        qint64 firstMs = 0;
        qsizetype cut = 0;
        qint64 gapMs = -1;
    };
    // What the tries of a normal client came to.
    struct Tally {
        int tries = 0;
        int answered = 0;
        int closedEmpty = 0;
        qint64 worstServerMs = 0;
        qint64 worstWallMs = 0;
    };

    // One try of a normal client: it connects and sends the request as told while step moves the
    // server's clock on (and the others go on), and reads until the answer is whole, its
    // connection ends or a second has passed on the server's clock since it connected.
    void tryRequest(const QByteArray &request, const QByteArray &expected, Sending sending,
                    const std::function<void()> &step, Tally &tally)
    {
        QTcpSocket client;
        QElapsedTimer wall;
        wall.start();
        client.connectToHost(QHostAddress::LocalHost, port());
        const qint64 connectedAt = mClock.now();
        const qsizetype cut = sending.gapMs < 0 ? request.size() : sending.cut;
        qsizetype sent = 0;
        QByteArray got;
        while (mClock.now() - connectedAt < 1000 && wall.elapsed() < 30'000) {
            const qint64 t = mClock.now() - connectedAt;
            if (sent == 0 && t >= sending.firstMs)
                sent = client.write(request.left(cut)); // goes out once the connection is up
            else if (sent > 0 && sent < request.size() && t >= sending.firstMs + sending.gapMs)
                sent += client.write(request.mid(sent));
            got += client.readAll();
            if (got.size() >= expected.size() || client.state() == QAbstractSocket::UnconnectedState)
                break;
            step();
        }
        got += client.readAll();
        ++tally.tries;
        if (got == expected) {
            ++tally.answered;
            tally.worstServerMs = std::max(tally.worstServerMs, mClock.now() - connectedAt);
            tally.worstWallMs = std::max(tally.worstWallMs, wall.elapsed());
        } else if (got.isEmpty() && client.state() != QAbstractSocket::ConnectedState) {
            ++tally.closedEmpty;
        }
    }

private slots:
    void init()
    {
        mLog.clear();
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([this](const QString &line) { mLog << line; });
        mHost = std::make_unique<FakeHost>();
        mHttp = std::make_unique<HTTP>(*mHost, 0); // port 0: the system picks a free one
        mHttp->server.clock = &mClock;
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
        // Files at the bound and past it, and a FIFO no one writes to (opening it to read would
        // wait for a writer).
        mHttp->server.maxFileBytes = 1024;
        write(QStringLiteral("whole.bin"), numbered("whole"));
        write(QStringLiteral("over.bin"), numbered("over") + 'x');
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
        for (const QString &name : {u"whole.bin"_s, u"over.bin"_s, u"fifo"_s})
            mHttp->server.AddURL(QLatin1Char('/') + name, dir.filePath(name));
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
            {"/whole.bin", response(200, numbered("whole"))},
            {"/over.bin", response(500, HTTPServerSocket::kServerErrorPage)},
            {"/fifo", response(500, HTTPServerSocket::kServerErrorPage)},
        };
        for (const auto &[target, expected] : cases)
            QCOMPARE(exchange(*c, get(target), expected.size()), expected);
        QCOMPARE(mLog.filter(QStringLiteral("is not served: file too large")).size(), 1);
        QCOMPARE(mLog.filter(QStringLiteral("is not served: not a regular file")).size(), 1);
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

    // The end of a client's input ends the reading, not the answers to what it sent: each comes,
    // in order, and then the connection closes.
    // Also on a full server, where the client's connection waits without a place until its first
    // request is whole.
    void aClientThatEndsItsSendingSideGetsEveryAnswer_data()
    {
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("full"); // ten idle connections hold the places first
        QTest::newRow("one request") << 1 << false;
        // 5 MiB of answers: reading pauses on the unsent bound and resumes, more than once.
        QTest::newRow("5,000 pipelined") << 5000 << false;
        QTest::newRow("one request, on a full server") << 1 << true;
        QTest::newRow("5,000 pipelined, on a full server") << 5000 << true;
    }
    void aClientThatEndsItsSendingSideGetsEveryAnswer()
    {
        QFETCH(int, requests);
        QFETCH(bool, full);
        NumberedHandler handler;
        mHttp->server.AddURL(QStringLiteral("/n"), &handler);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; full && i < mHttp->server.MaximumSocketsConnected; ++i) {
            idle.push_back(connectClient());
            QVERIFY(idle.back());
            QTRY_COMPARE(mHttp->server.SocketCount(), i + 1);
        }
        auto c = connectClient();
        QVERIFY(c);
        QByteArray sent;
        QByteArray expected;
        for (int i = 0; i < requests; ++i) {
            sent += get("/n?n=" + QByteArray::number(i));
            expected += response(200, numbered(QByteArray::number(i)));
        }
        c->write(sent);
        QVERIFY(QTest::qWaitFor([&] { return c->bytesToWrite() == 0; }, 10000));
        QCOMPARE(::shutdown(int(c->socketDescriptor()), SHUT_WR), 0);
        QByteArray got;
        const bool closed = QTest::qWaitFor(
            [&] {
                got += c->readAll();
                return c->state() == QAbstractSocket::UnconnectedState;
            },
            30000);
        got += c->readAll();
        QVERIFY2(got == expected,
                 qPrintable(QStringLiteral("%1 of %2 bytes").arg(got.size()).arg(expected.size())));
        QVERIFY(closed);
        QTRY_COMPARE(mHttp->server.SocketCount() + mHttp->server.waitingCount(), int(idle.size()));
        QCOMPARE(handler.served, requests);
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

    // Each deadline closes its connection at its bound on the server's clock, not a millisecond
    // before; a request that came too slowly is not answered.
    void deadlinesCloseTheConnection_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::newRow("a request not whole in time") << QByteArray("partial request");
        QTest::newRow("silence") << QByteArray("idle");
        QTest::newRow("an answer left untaken") << QByteArray("not reading");
    }
    void deadlinesCloseTheConnection()
    {
        QFETCH(QByteArray, shape);
        NumberedHandler handler;
        mHttp->server.AddURL(QStringLiteral("/n"), &handler);
        const HTTPClientHandler::Timing &timing = mHttp->server.timing;
        auto c = shape == "not reading" ? connectWithSmallWindow() : connectClient();
        QVERIFY(c);
        QTRY_COMPARE(mHttp->server.SocketCount(), 1);
        int bound = timing.idleMs;
        if (shape == "partial request") {
            QVERIFY(deliver(*c, "GET /oculet HTTP/1.1\r\nHost"));
            bound = timing.requestMs;
        } else if (shape == "not reading") {
            QVERIFY(pipelineUntilPaused(*c));
            bound = timing.answerMs;
        }
        QVERIFY(bound < timing.idleMs || shape == "idle");
        mClock.advance(bound - 1);
        QCOMPARE(mHttp->server.SocketCount(), 1);
        mClock.advance(1);
        QCOMPARE(mHttp->server.SocketCount(), 0);
        QVERIFY(waitClosed(*c, 5000));
        if (shape == "partial request")
            QVERIFY(c->readAll().isEmpty());
    }

    // Ten local clients that each keep their connection busy and never finish: dribbling a
    // request a byte every 100 ms, finishing one request every 7 s and beginning the next, or
    // pipelining and reading 10 KB/s. Each one closed comes back at once. A normal request is
    // still answered within a second (on the server's clock), while they go on.
    void tenSlowClientsDoNotLockThePageOut_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("a byte every 100 ms") << int(Dribble);
        QTest::newRow("a request every 7 s") << int(EverySevenSeconds);
        QTest::newRow("pipelining, reading 10 KB/s") << int(SlowReader);
    }
    void tenSlowClientsDoNotLockThePageOut()
    {
        QFETCH(int, shape);
        NumberedHandler numbered;
        mHttp->server.AddURL(QStringLiteral("/n"), &numbered);
        std::array<Attacker, 10> attackers;
        qint64 t = 0;
        // Each attacker acts at its own moments, 100 ms of the clock apart.
        const auto step = [&] {
            for (std::size_t i = 0; i < attackers.size(); ++i)
                act(attackers[i], Shape(shape), t, qint64(i) * 700);
            mClock.advance(100);
            t += 100;
            QCoreApplication::processEvents();
        };
        for (std::size_t i = 0; i < attackers.size(); ++i) {
            act(attackers[i], Shape(shape), t, qint64(i) * 700);
            QTRY_COMPARE(mHttp->server.SocketCount(), int(i) + 1);
        }
        for (int i = 0; i < 30; ++i)
            step();
        // The shape holds every place: ten connections, each with something in hand.
        const auto allBusy = [&] {
            if (mHttp->server.SocketCount() != 10)
                return false;
            for (int i = 0; i < 10; ++i) {
                HTTPClientHandler *h = mHttp->server.Socket(i);
                if (!h || !h->busy())
                    return false;
            }
            return true;
        };
        QVERIFY(QTest::qWaitFor(allBusy, 10000));

        auto c = connectClient();
        QVERIFY(c);
        c->write(get("/oculet"));
        const QByteArray expected = response(200, page(0, 0, 0, 0));
        QByteArray got;
        const qint64 asked = mClock.now();
        while (mClock.now() - asked < 1000) {
            const bool over = QTest::qWaitFor(
                [&] {
                    got += c->readAll();
                    return got.size() >= expected.size() || c->state() == QAbstractSocket::UnconnectedState;
                },
                100);
            if (over)
                break;
            step();
        }
        got += c->readAll();
        QCOMPARE(got, expected);
        QVERIFY(mClock.now() - asked < 1000);
        QVERIFY(mHttp->server.SocketCount() <= 10);
    }

    // Ten connections have sent one byte each; an eleventh is taken and sends nothing for 50 ms
    // (its bytes are on their way); a twelfth comes. Nothing is closed for them: the eleventh is
    // answered, and so is each of the ten once its request is whole.
    void aConnectionWhoseRequestIsOnItsWayIsNotClosedForRoom()
    {
        std::vector<std::unique_ptr<QTcpSocket>> holders;
        for (int i = 0; i < 10; ++i) {
            holders.push_back(connectClient());
            QVERIFY(holders.back());
            holders.back()->write("G");
            holders.back()->flush();
            QTRY_COMPARE(mHttp->server.SocketCount(), i + 1);
            QTRY_COMPARE(mHttp->server.Socket(i)->receivedBytes(), 1);
        }
        mClock.advance(200);
        auto eleventh = connectClient();
        QVERIFY(eleventh);
        QTRY_COMPARE(mHttp->server.waitingCount(), 1);
        mClock.advance(50);
        auto twelfth = connectClient();
        QVERIFY(twelfth);
        QTRY_COMPARE(mHttp->server.waitingCount(), 2);
        QCOMPARE(mHttp->server.SocketCount(), 10);
        const QByteArray expected = response(200, page(0, 0, 0, 0));
        QCOMPARE(exchange(*eleventh, get("/oculet"), expected.size()), expected);
        QCOMPARE(eleventh->state(), QAbstractSocket::ConnectedState);
        for (const std::unique_ptr<QTcpSocket> &holder : holders)
            QCOMPARE(exchange(*holder, get("/oculet").mid(1), expected.size()), expected);
        QVERIFY(mHttp->server.SocketCount() <= 10);
    }

    // Ten connections hold every place, each with nothing or part of a request in hand, all of
    // them taken a moment ago; an eleventh sends a whole request. It is answered at once (the
    // server's clock stands still), and the ten keep their connections and what they sent: each
    // is answered once its request is whole.
    void aWholeRequestIsAnsweredBeforeUnfinishedOnes_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("one byte") << QByteArray("G");
        QTest::newRow("all but the empty line") << QByteArray("GET /oculet HTTP/1.1\r\nHost: localhost\r\n");
    }
    void aWholeRequestIsAnsweredBeforeUnfinishedOnes()
    {
        QFETCH(QByteArray, held);
        const int most = mHttp->server.MaximumSocketsConnected;
        std::vector<std::unique_ptr<QTcpSocket>> holders;
        for (int i = 0; i < most; ++i) {
            holders.push_back(connectClient());
            QVERIFY(holders.back());
            QTRY_COMPARE(mHttp->server.SocketCount(), i + 1);
            if (!held.isEmpty())
                QVERIFY(deliver(*holders.back(), held, i));
        }
        auto eleventh = connectClient();
        QVERIFY(eleventh);
        const QByteArray expected = response(200, page(0, 0, 0, 0));
        QCOMPARE(exchange(*eleventh, get("/oculet"), expected.size()), expected);
        for (const std::unique_ptr<QTcpSocket> &holder : holders) {
            QCOMPARE(holder->state(), QAbstractSocket::ConnectedState);
            QCOMPARE(exchange(*holder, get("/oculet").mid(held.size()), expected.size()), expected);
        }
        QCOMPARE(mHttp->server.SocketCount(), most);
    }

    // A normal client (its request sent within 100 ms of connecting, in one write or two, and
    // its answer read) against clients that each hold a connection with one byte and reconnect
    // the moment the server closes them: ten or fifty of them. It is answered within a second on
    // the server's clock, every time.
    void aNormalClientIsAnsweredAmongReconnectingClients_data()
    {
        QTest::addColumn<int>("churners");
        QTest::addColumn<int>("gapMs"); // between the two writes; -1: one write
        QTest::newRow("10 reconnecting, one write") << 10 << -1;
        QTest::newRow("10 reconnecting, two writes 5 ms apart") << 10 << 5;
        QTest::newRow("10 reconnecting, two writes 50 ms apart") << 10 << 50;
        QTest::newRow("50 reconnecting, one write") << 50 << -1;
        QTest::newRow("50 reconnecting, two writes 50 ms apart") << 50 << 50;
    }
    void aNormalClientIsAnsweredAmongReconnectingClients()
    {
        QFETCH(int, churners);
        QFETCH(int, gapMs);
        const std::vector<std::unique_ptr<Churner>> crowd = reconnectingClients(churners);
        QVERIFY(!crowd.empty());
        mClock.advance(200);

        const QByteArray post = "POST /oculet HTTP/1.1\r\nHost: localhost\r\nContent-Length: 16\r\n\r\n"
                                "top=5&bottom=400";
        const QByteArray expected = response(200, page(5, 400, 0, 0));
        constexpr qint64 kStepMs = 5;
        // The request leaves a moment after the connection is up: the server may take the
        // connection before its bytes.
        const Sending sending{kStepMs, 20, gapMs};
        Tally tally;
        for (int attempt = 0; attempt < 10; ++attempt) {
            tryRequest(
                post, expected, sending,
                [&] {
                    QTest::qWait(1);
                    mClock.advance(kStepMs);
                },
                tally);
        }
        int reconnections = 0;
        for (const auto &c : crowd)
            reconnections += c->reconnections;
        qInfo("%d reconnecting clients, %s: answered %d of %d (%d closed with no byte), worst %lld ms on "
              "the server's clock, %lld ms of wall time; %d reconnections",
              churners,
              gapMs < 0 ? "one write" : qPrintable(QStringLiteral("two writes %1 ms apart").arg(gapMs)),
              tally.answered, tally.tries, tally.closedEmpty, tally.worstServerMs, tally.worstWallMs,
              reconnections);
        QCOMPARE(tally.answered, tally.tries);
        QVERIFY(tally.worstServerMs < 1000);
        QVERIFY(mHttp->server.SocketCount() <= mHttp->server.MaximumSocketsConnected);
    }

    // One local process opens a connection every few ms (on the server's clock) that sends
    // nothing, or one byte, and nothing more; the server is full of them, each taken a moment
    // ago, beside ten clients that each hold a connection with one byte and reconnect the moment
    // it is closed, or alone. A normal client is still answered within a second, every time:
    // one that sends its request as it connects, one that sends the first bytes as it connects
    // and the rest 50 ms later, and one whose request comes 50 ms after it connects.
    void aNormalClientIsAnsweredUnderAFlood_data()
    {
        QTest::addColumn<qint64>("everyMs");
        QTest::addColumn<QByteArray>("firstBytes"); // what each connection of the flood sends
        QTest::addColumn<int>("churners");
        QTest::addColumn<qint64>("firstMs"); // from connecting to the first write
        QTest::addColumn<qint64>("gapMs");   // between the two writes; -1: one write
        const QByteArray none;
        const QByteArray one = "G";
        QTest::newRow("silent, one every 2 ms") << qint64(2) << none << 0 << qint64(0) << qint64(-1);
        QTest::newRow("silent, one every 5 ms") << qint64(5) << none << 0 << qint64(0) << qint64(-1);
        QTest::newRow("silent, two writes 50 ms apart") << qint64(2) << none << 0 << qint64(0) << qint64(50);
        QTest::newRow("silent, the request 50 ms after connecting")
            << qint64(2) << none << 0 << qint64(50) << qint64(-1);
        QTest::newRow("silent, beside 10 reconnecting") << qint64(2) << none << 10 << qint64(0) << qint64(-1);
        QTest::newRow("one byte, one every 2 ms") << qint64(2) << one << 0 << qint64(0) << qint64(-1);
        QTest::newRow("one byte, two writes 50 ms apart") << qint64(2) << one << 0 << qint64(0) << qint64(50);
        QTest::newRow("one byte, the request 50 ms after connecting")
            << qint64(2) << one << 0 << qint64(50) << qint64(-1);
        QTest::newRow("one byte, beside 10 reconnecting")
            << qint64(2) << one << 10 << qint64(0) << qint64(-1);
        QTest::newRow("one byte, beside 10 reconnecting, the request 50 ms after connecting")
            << qint64(2) << one << 10 << qint64(50) << qint64(-1);
    }
    void aNormalClientIsAnsweredUnderAFlood()
    {
        QFETCH(qint64, everyMs);
        QFETCH(QByteArray, firstBytes);
        QFETCH(int, churners);
        QFETCH(qint64, firstMs);
        QFETCH(qint64, gapMs);
        const std::vector<std::unique_ptr<Churner>> crowd = reconnectingClients(churners);
        QVERIFY(churners == 0 || !crowd.empty());
        Flood flood(port(), firstBytes);
        const auto step = [&] {
            flood.openOne();
            QCoreApplication::processEvents();
            mClock.advance(everyMs);
        };
        // Every place is taken, and the flood has gone on for a while.
        const int most = mHttp->server.MaximumSocketsConnected;
        for (qint64 t = 0; t < 300 || mHttp->server.SocketCount() < most; t += everyMs) {
            step();
            QVERIFY(t < 10'000);
        }
        const QByteArray request = get("/oculet");
        const QByteArray expected = response(200, page(0, 0, 0, 0));
        Tally tally;
        for (int attempt = 0; attempt < 5; ++attempt) {
            tryRequest(request, expected, {firstMs, 5, gapMs}, step, tally);
            qInfo("try %d: %s after %lld ms of wall time; %d connections of the flood so far", attempt,
                  tally.answered > attempt ? "answered" : "not answered", tally.worstWallMs, flood.opened);
        }
        qInfo("answered %d of %d, worst %lld ms on the server's clock, %lld ms of wall time", tally.answered,
              tally.tries, tally.worstServerMs, tally.worstWallMs);
        QCOMPARE(tally.answered, tally.tries);
        QVERIFY(tally.worstServerMs < 1000);
        QVERIFY(mHttp->server.SocketCount() <= most);
    }

    // 70 connections that stay idle, each taken when the others have had time to send a
    // request: ten hold the places, the next fifty wait, and from then on each newcomer is taken
    // at once and the one waiting longest is closed for it. A slow sender and a normal client
    // are still taken, and the normal client is answered within a second.
    void aFullServerMakesRoomAndStillAnswersWithinASecond()
    {
        const int most = mHttp->server.MaximumSocketsConnected;
        const int held = most + mHttp->server.MaximumSocketsWaiting;
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        const auto closedByServer = [&crowd] {
            return std::count_if(crowd.begin(), crowd.end(), [](const std::unique_ptr<QTcpSocket> &s) {
                return s->state() == QAbstractSocket::UnconnectedState;
            });
        };
        for (int i = 0; i < held + 20; ++i) {
            mClock.advance(100);
            auto s = connectClient();
            QVERIFY(s);
            crowd.push_back(std::move(s));
            const int taken = std::min(int(crowd.size()), held);
            QTRY_COMPARE(mHttp->server.SocketCount() + mHttp->server.waitingCount(), taken);
            const qsizetype beyond = std::max<qsizetype>(0, qsizetype(crowd.size()) - held);
            QTRY_COMPARE(closedByServer(), beyond);
        }
        QCOMPARE(mHttp->server.SocketCount(), most);
        // Those closed are those that came to wait first.
        for (int i = 0; i < int(crowd.size()); ++i) {
            const bool closed = crowd[std::size_t(i)]->state() == QAbstractSocket::UnconnectedState;
            QVERIFY2(closed == (i >= most && i < most + 20), qPrintable(QString::number(i)));
        }
        mClock.advance(100);
        auto slow = connectClient();
        QVERIFY(slow);
        slow->write("GET /ocu");
        // The slow sender was taken too: one more idle connection went for it.
        QTRY_COMPARE(closedByServer(), qsizetype(21));
        QElapsedTimer t;
        t.start();
        auto c = connectClient();
        QVERIFY(c);
        const QByteArray ok = response(200, page(0, 0, 0, 0));
        QCOMPARE(exchange(*c, get("/oculet"), ok.size()), ok);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(mHttp->server.SocketCount() <= most);
        QVERIFY(mHttp->server.waitingCount() <= mHttp->server.MaximumSocketsWaiting);
    }

    // A connection's deadline acts at the moment in force: one moved later acts then and not at
    // the moment its timer was started for, one moved earlier acts sooner, one cleared never.
    void aDeadlineActsAtTheMomentInForce_data()
    {
        QTest::addColumn<QList<qint64>>("steps"); // pairs: when, and the moment set then (-1: cleared)
        QTest::addColumn<QList<qint64>>("acted");
        QTest::newRow("set") << QList<qint64>{0, 100} << QList<qint64>{100};
        QTest::newRow("moved later") << QList<qint64>{0, 100, 50, 300} << QList<qint64>{300};
        QTest::newRow("moved later twice") << QList<qint64>{0, 100, 50, 300, 200, 450} << QList<qint64>{450};
        QTest::newRow("moved earlier") << QList<qint64>{0, 300, 50, 100} << QList<qint64>{100};
        QTest::newRow("cleared") << QList<qint64>{0, 100, 50, -1} << QList<qint64>{};
        QTest::newRow("cleared, then set again later")
            << QList<qint64>{0, 100, 50, -1, 60, 400} << QList<qint64>{400};
        QTest::newRow("cleared, then set again sooner")
            << QList<qint64>{0, 400, 50, -1, 60, 100} << QList<qint64>{100};
        QTest::newRow("set again after it acted")
            << QList<qint64>{0, 100, 150, 200} << QList<qint64>{100, 200};
        QTest::newRow("a moment already past") << QList<qint64>{100, 40} << QList<qint64>{100};
    }
    void aDeadlineActsAtTheMomentInForce()
    {
        QFETCH(QList<qint64>, steps);
        QFETCH(QList<qint64>, acted);
        const qint64 start = mClock.now();
        QList<qint64> got;
        Deadline deadline(mClock, [&] { got << mClock.now() - start; });
        for (qsizetype i = 0; i + 1 < steps.size(); i += 2) {
            mClock.advance(start + steps[i] - mClock.now());
            if (steps[i + 1] < 0)
                deadline.clear();
            else
                deadline.set(start + steps[i + 1]);
        }
        mClock.advance(start + 1000 - mClock.now());
        QCOMPARE(got, acted);
        QCOMPARE(deadline.isSet(), false);
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_http_server.moc"
