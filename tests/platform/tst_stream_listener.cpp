// Stream::Listener on the loopback addresses: each connection handed over as it comes, IPv4 and
// IPv6 on one port, an address in use refused with its reason, a port listened on again at once
// after its listener went (its last connection still winding down), and connections that wait in
// the system's queue while taking is off. That a connection was not taken is shown by markers: a
// second listener takes a connection made after it, twice, so the event loop has gone round with
// the first listener's descriptor readable.
#include "platform/stream/StreamListener.h"
#include "support/CannotRun.h"

#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Stream::Connection;
using Stream::Listener;

namespace {

// A listener that keeps every connection it is handed.
struct Keeper {
    std::vector<std::unique_ptr<Connection>> taken;
    // Called after each connection is kept.
    std::function<void()> onTake;
    Listener listener{[this](std::unique_ptr<Connection> c) {
        taken.push_back(std::move(c));
        if (onTake)
            onTake();
    }};
};

// A client's end, blocking; closed with the object.
class Client {
public:
    Client(const QHostAddress &address, quint16 port)
    {
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        mFd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage to{};
        socklen_t length = 0;
        if (v6) {
            auto &in6 = reinterpret_cast<sockaddr_in6 &>(to);
            in6.sin6_family = AF_INET6;
            in6.sin6_port = htons(port);
            in6.sin6_addr = in6addr_loopback;
            length = sizeof in6;
        } else {
            auto &in4 = reinterpret_cast<sockaddr_in &>(to);
            in4.sin_family = AF_INET;
            in4.sin_port = htons(port);
            in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof in4;
        }
        connected = mFd >= 0 && ::connect(mFd, reinterpret_cast<const sockaddr *>(&to), length) == 0;
    }
    ~Client()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;
    [[nodiscard]] bool send(const QByteArray &bytes) const
    {
        return ::send(mFd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    }
    bool connected = false;

private:
    int mFd = -1;
};

// The event loop goes round twice behind everything already due: each time, a connection made
// to a second listener is waited for until it is handed over.
[[nodiscard]] bool twoTurnsLater()
{
    Keeper marker;
    if (!marker.listener.listen(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t turn = 1; turn <= 2; ++turn) {
        clients.push_back(
            std::make_unique<Client>(QHostAddress(QHostAddress::LocalHost), marker.listener.serverPort()));
        if (!clients.back()->connected || !QTest::qWaitFor([&] { return marker.taken.size() == turn; }, 5000))
            return false;
    }
    return true;
}

QHostAddress loopback(bool v6)
{
    return QHostAddress(v6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
}

} // namespace

class TestStreamListener : public QObject {
    Q_OBJECT

private slots:
    void eachConnectionIsHandedOver_data()
    {
        QTest::addColumn<bool>("v6");
        QTest::newRow("127.0.0.1") << false;
        QTest::newRow("::1") << true;
    }
    void eachConnectionIsHandedOver()
    {
        QFETCH(bool, v6);
        Keeper keeper;
        if (!keeper.listener.listen(loopback(v6), 0)) {
            if (v6)
                GLINTAR_CANNOT_RUN(
                    qPrintable(QStringLiteral("no IPv6 loopback: ") + keeper.listener.errorString()));
            QFAIL(qPrintable(keeper.listener.errorString()));
        }
        QVERIFY(keeper.listener.serverPort() != 0);
        Client first(loopback(v6), keeper.listener.serverPort());
        Client second(loopback(v6), keeper.listener.serverPort());
        QVERIFY(first.connected && second.connected);
        QVERIFY(first.send("one") && second.send("two"));
        QTRY_COMPARE(keeper.taken.size(), std::size_t(2));
        for (const auto &[connection, sent] : {std::pair{keeper.taken[0].get(), QByteArray("one")},
                                               std::pair{keeper.taken[1].get(), QByteArray("two")}}) {
            QByteArray got;
            QTRY_COMPARE(got += connection->read(16), sent);
        }
    }

    // The HTTP server listens on both loopback addresses at the port the first one was given.
    void bothAddressesOnOnePortAndAnAddressInUseIsRefused()
    {
        Keeper v4;
        QVERIFY(v4.listener.listen(loopback(false), 0));
        const quint16 port = v4.listener.serverPort();
        Keeper v6;
        if (!v6.listener.listen(loopback(true), port)) {
            if (v6.listener.errorString().contains(QStringLiteral("bind: Address already in use")))
                QFAIL("::1 refused the port of 127.0.0.1");
            GLINTAR_CANNOT_RUN(qPrintable(QStringLiteral("no IPv6 loopback: ") + v6.listener.errorString()));
        }
        QCOMPARE(v6.listener.serverPort(), port);
        Keeper again;
        QVERIFY(!again.listener.listen(loopback(false), port));
        QVERIFY2(again.listener.errorString().startsWith(QStringLiteral("bind: ")),
                 qPrintable(again.listener.errorString()));
        QCOMPARE(again.listener.serverPort(), quint16(0));
        QVERIFY(!v4.listener.listen(loopback(false), 0)); // one address per listener
    }

    // Framewick started again right after it ended: its port still has the last connection's
    // end winding down (the server closed first), and is listened on all the same.
    void thePortIsListenedOnAgainAtOnce()
    {
        quint16 port = 0;
        {
            Keeper keeper;
            QVERIFY(keeper.listener.listen(loopback(false), 0));
            port = keeper.listener.serverPort();
            Client client(loopback(false), port);
            QVERIFY(client.connected);
            QTRY_COMPARE(keeper.taken.size(), std::size_t(1));
            keeper.taken.front()->close();
        }
        Keeper next;
        QVERIFY2(next.listener.listen(loopback(false), port), qPrintable(next.listener.errorString()));
    }

    // While taking is off, connections wait in the system's queue, connected; once it is on
    // again they are handed over. The one handed over may turn taking off, and the next waits.
    void connectionsWaitWhileTakingIsOff()
    {
        Keeper keeper;
        QVERIFY(keeper.listener.listen(loopback(false), 0));
        keeper.listener.setAccepting(false);
        QVERIFY(!keeper.listener.accepting());
        Client first(loopback(false), keeper.listener.serverPort());
        Client second(loopback(false), keeper.listener.serverPort());
        QVERIFY(first.connected && second.connected);
        QVERIFY(twoTurnsLater());
        QCOMPARE(keeper.taken.size(), std::size_t(0));

        keeper.onTake = [&] { keeper.listener.setAccepting(false); };
        keeper.listener.setAccepting(true);
        QTRY_COMPARE(keeper.taken.size(), std::size_t(1));
        QVERIFY(twoTurnsLater());
        QCOMPARE(keeper.taken.size(), std::size_t(1));
        keeper.onTake = nullptr;
        keeper.listener.setAccepting(true);
        QTRY_COMPARE(keeper.taken.size(), std::size_t(2));
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestStreamListener)
#include "tst_stream_listener.moc"
