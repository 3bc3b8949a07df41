// Stream::Connection on the accepted end of a TCP connection over loopback (as the control page
// has them) whose other end the test holds, with a small send buffer towards it: a write the
// system takes in parts, the peer's end of input, a peer that goes away while a write is under
// way (the notifier that saw the failure outlives its own activation), the sending side ended
// once everything queued has gone, and a close that first hands the system what is queued.
// That nothing more happens is shown by a marker sent afterwards on a second connection: the
// event loop has gone round with it, and the first connection's notifier would have fired then.
#include "platform/stream/StreamConnection.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Stream::Connection;

namespace {

// The peer's end of the pair, non-blocking; closed with the object.
class Peer {
public:
    explicit Peer(int fd) : mFd(fd) { ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) | O_NONBLOCK); }
    ~Peer() { close(); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    void close()
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = -1;
    }
    [[nodiscard]] int fd() const { return mFd; }

    // What the system holds for the peer now, at most max bytes. atEnd is set at the end of
    // input; reset when the connection was reset rather than ended.
    QByteArray take(qsizetype max = 1 << 20)
    {
        QByteArray got;
        char chunk[4096];
        while (got.size() < max) {
            const ssize_t n = ::recv(mFd, chunk, std::min<size_t>(sizeof chunk, size_t(max - got.size())), 0);
            if (n > 0) {
                got.append(chunk, n);
                continue;
            }
            if (n == 0)
                atEnd = true;
            else if (errno == ECONNRESET)
                reset = true;
            break;
        }
        return got;
    }
    bool atEnd = false;
    bool reset = false;

private:
    int mFd = -1;
};

struct Pair {
    std::unique_ptr<Connection> ours;
    std::unique_ptr<Peer> peer;
};

// A TCP connection over loopback: the test's end connects, ours is the accepted one and sends
// through a small buffer, so a write of more than a few KiB is taken in parts.
Pair makePair()
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    int ours = -1;
    if (listening >= 0 && peer >= 0 && ::bind(listening, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 &&
        ::listen(listening, 1) == 0 &&
        ::getsockname(listening, reinterpret_cast<sockaddr *>(&at), &length) == 0 &&
        ::connect(peer, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0)
        ours = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (listening >= 0)
        ::close(listening);
    if (ours < 0) {
        if (peer >= 0)
            ::close(peer);
        return {};
    }
    const int small = 4096;
    ::setsockopt(ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    return {std::make_unique<Connection>(ours), std::make_unique<Peer>(peer)};
}

// Goes round the event loop twice behind everything already due: a byte sent from the peer's
// side of a second connection, waited for until it is announced, twice. A notifier that was
// still on would have been served in those turns.
[[nodiscard]] bool twoTurnsLater(Pair &marker)
{
    QSignalSpy announced(marker.ours.get(), &Connection::readyRead);
    for (int turn = 0; turn < 2; ++turn) {
        if (::send(marker.peer->fd(), "m", 1, 0) != 1 || !announced.wait(5000) ||
            marker.ours->read(16) != QByteArray("m"))
            return false;
    }
    return true;
}

// Bytes numbered so that a gap or a reordering shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

QSocketNotifier *writeNotifier(Connection &connection)
{
    for (QSocketNotifier *notifier : connection.findChildren<QSocketNotifier *>()) {
        if (notifier->type() == QSocketNotifier::Write)
            return notifier;
    }
    return nullptr;
}

} // namespace

class TestStreamConnection : public QObject {
    Q_OBJECT

private slots:
    void aWriteTheSystemTakesInParts()
    {
        Pair pair = makePair();
        QVERIFY(pair.ours && pair.ours->isOpen());
        const QByteArray sent = pattern(256 * 1024);
        QList<qint64> taken;
        connect(pair.ours.get(), &Connection::bytesWritten, this, [&](qint64 n) { taken << n; });
        pair.ours->write(sent);
        // Nothing goes out inside the caller's own call.
        QCOMPARE(pair.ours->bytesToWrite(), sent.size());
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += pair.peer->take(64 * 1024);
                return received.size() >= sent.size();
            },
            20000));
        QVERIFY(received == sent);
        QCOMPARE(pair.ours->bytesToWrite(), 0);
        QVERIFY2(taken.size() > 1, qPrintable(QString::number(taken.size())));
        qint64 total = 0;
        for (qint64 n : taken)
            total += n;
        QCOMPARE(total, sent.size());
        QVERIFY(pair.ours->isOpen());
    }

    // The peer's end of input ends the reading only: what was sent before is read, and the
    // answer still goes out.
    void theEndOfInputEndsReadingOnly()
    {
        Pair pair = makePair();
        QVERIFY(pair.ours);
        QCOMPARE(::send(pair.peer->fd(), "request", 7, 0), 7);
        QCOMPARE(::shutdown(pair.peer->fd(), SHUT_WR), 0);
        int announced = 0;
        connect(pair.ours.get(), &Connection::readyRead, this, [&] { ++announced; });
        QTRY_VERIFY(announced > 0);
        QCOMPARE(pair.ours->read(100), QByteArray("request"));
        // The end comes after the bytes, never with them.
        QVERIFY(!pair.ours->inputEnded());
        QTRY_VERIFY(pair.ours->read(100).isEmpty() && pair.ours->inputEnded());
        QVERIFY(pair.ours->isOpen());
        // The end is announced no more.
        announced = 0;
        Pair marker = makePair();
        QVERIFY(marker.ours);
        QVERIFY(twoTurnsLater(marker));
        QCOMPARE(announced, 0);
        pair.ours->write("answer");
        QByteArray received;
        QTRY_COMPARE(received += pair.peer->take(), QByteArray("answer"));
        QVERIFY(!pair.peer->atEnd);
    }

    // finishWriting ends the sending side only once all that is queued has gone: the peer reads
    // every byte, then the end of its input. Later writes are ignored.
    void finishWritingEndsTheSendingSideOnceTheQueueHasDrained()
    {
        Pair pair = makePair();
        QVERIFY(pair.ours);
        const QByteArray sent = pattern(64 * 1024);
        pair.ours->write(sent);
        pair.ours->finishWriting();
        QVERIFY(!pair.ours->writingFinished());
        pair.ours->write("late");
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += pair.peer->take(16 * 1024);
                return pair.peer->atEnd;
            },
            20000));
        QVERIFY(received == sent);
        QVERIFY(pair.ours->writingFinished());
        // Reading goes on.
        QCOMPARE(::send(pair.peer->fd(), "more", 4, 0), 4);
        QByteArray more;
        QTRY_COMPARE(more += pair.ours->read(100), QByteArray("more"));
    }

    // A peer that goes away while a write is under way: the send fails in the write notifier's
    // activation, the connection closes and says so once. The notifier is not deleted inside its
    // own activation; it goes afterwards.
    void aPeerGoneWhileSendingBreaksTheConnection()
    {
        Pair pair = makePair();
        QVERIFY(pair.ours);
        QPointer<QSocketNotifier> notifier = writeNotifier(*pair.ours);
        QVERIFY(notifier);
        const QByteArray sent = pattern(1 << 20);
        pair.ours->write(sent);
        QTRY_VERIFY(pair.ours->bytesToWrite() < sent.size());
        int broken = 0;
        bool notifierAliveAtBreak = false;
        connect(pair.ours.get(), &Connection::broken, this, [&] {
            ++broken;
            notifierAliveAtBreak = !notifier.isNull() && !notifier->isEnabled();
        });
        pair.peer->close();
        QTRY_COMPARE(broken, 1);
        QVERIFY(!pair.ours->isOpen());
        QCOMPARE(pair.ours->bytesToWrite(), 0);
        QVERIFY(notifierAliveAtBreak);
        QTRY_VERIFY(notifier.isNull());
        Pair marker = makePair();
        QVERIFY(marker.ours);
        QVERIFY(twoTurnsLater(marker));
        QCOMPARE(broken, 1);
        // Nothing more happens on a closed connection.
        pair.ours->write("more");
        QCOMPARE(pair.ours->bytesToWrite(), 0);
        QVERIFY(pair.ours->read(10).isEmpty());
    }

    // A close that hands over what is queued: a peer that reads gets every byte and then an
    // orderly end (bytes it sent and nobody read do not turn the end into a reset); a peer that
    // reads nothing gets what the system could take, and the close does not wait for it.
    void closingAfterSendingTheQueue_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("peerSentUnread");
        QTest::addColumn<bool>("whole");
        QTest::newRow("an answer queued") << 200 << false << true;
        QTest::newRow("an answer queued, the peer's bytes unread") << 200 << true << true;
        QTest::newRow("more than the system takes") << (4 << 20) << false << false;
    }
    void closingAfterSendingTheQueue()
    {
        QFETCH(int, size);
        QFETCH(bool, peerSentUnread);
        QFETCH(bool, whole);
        Pair pair = makePair();
        QVERIFY(pair.ours);
        if (peerSentUnread)
            QCOMPARE(::send(pair.peer->fd(), "GET /", 5, 0), 5);
        const QByteArray sent = pattern(size);
        pair.ours->write(sent);
        pair.ours->closeSendingQueued();
        QVERIFY(!pair.ours->isOpen());
        QByteArray received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += pair.peer->take();
                return pair.peer->atEnd || pair.peer->reset;
            },
            10000));
        QVERIFY(pair.peer->atEnd);
        QVERIFY(!pair.peer->reset);
        if (whole) {
            QVERIFY(received == sent);
        } else {
            QVERIFY(!received.isEmpty() && received.size() < sent.size());
            QVERIFY(received == sent.left(received.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestStreamConnection)
#include "tst_stream_connection.moc"
