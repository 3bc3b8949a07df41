// The real framewick program with a fake Glintar Control on a private socket folder and its
// control page on a free loopback port: the page's exact answer and the exact selection frame it
// sends, reports shown on the page, frames written back to back each acting, the two ways the
// link ends the program (exit code 0), a client that is not the parent refused, the page in
// headless Chromium (also from another origin), and the server's bounds: bytes that never
// become a request and answers a client does not read keep the program's memory bounded, and a
// full server keeps the connections that are busy. Run with --send <socket> <hex> the test is
// instead a client that writes one frame.

#include "support/CannotRun.h"
#include "support/ProcStatus.h"
#include "support/Sanitizers.h"
#include "support/framewick/FakeGlintarControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <linux/sockios.h>
#include <memory>
#include <sys/ioctl.h>
#include <vector>

using namespace FramewickTest;
namespace CB = ControlBlock;

namespace {

using GlintarTest::kMemoryFiguresHold;

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// One whole answer read from the socket (the page closes nothing, so the answer ends where its
// Content-Length says); what came when ms passed first.
QByteArray answerOn(QTcpSocket &socket, int ms = 3000)
{
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
        const int end = answer.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const int at = answer.indexOf("Content-Length: ");
        if (at < 0 || at > end)
            break;
        const int length = answer.mid(at + 16, answer.indexOf("\r\n", at) - at - 16).toInt();
        if (answer.size() >= end + 4 + length)
            break;
    }
    return answer + socket.readAll();
}

QByteArray request(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// One request on a fresh connection; the whole answer.
QByteArray get(quint16 port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(request(target));
    return answerOn(socket);
}

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 memoryKiB(qint64 pid, const QByteArray &field)
{
    const qint64 bytes = GlintarTest::statusBytes(pid, field);
    return bytes < 0 ? -1 : bytes / 1024;
}

// Writes what more() gives while the socket takes it: until limit bytes are written, the other
// end closes, nothing moves for stallMs, or ms pass. The bytes written.
template <typename More>
qint64 pushWhileTaken(QTcpSocket &socket, qint64 limit, int stallMs, int ms, More more)
{
    qint64 written = 0;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer stalled;
    stalled.start();
    qint64 lastQueued = -1;
    while (clock.elapsed() < ms && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.bytesToWrite() < (1 << 20) && written < limit) {
            const QByteArray bytes = more();
            socket.write(bytes);
            written += bytes.size();
        }
        socket.waitForBytesWritten(20);
        if (socket.bytesToWrite() != lastQueued) {
            lastQueued = socket.bytesToWrite();
            stalled.start();
        } else if (stalled.elapsed() > stallMs) {
            break;
        }
        if (written >= limit && socket.bytesToWrite() == 0)
            break;
    }
    return written - socket.bytesToWrite();
}

// The bytes the kernel holds for the connection from client to the local port: not yet sent by
// the client's socket, and received by the program's but not read; -1 when /proc/net/tcp does
// not list the program's end.
qint64 inFlight(const QTcpSocket &client, quint16 port)
{
    int unsent = 0;
    if (ioctl(static_cast<int>(client.socketDescriptor()), SIOCOUTQ, &unsent) != 0)
        return -1;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // "sl local_address rem_address st tx_queue:rx_queue ...", addresses as hex ip:port.
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote =
        ':' + QByteArray::number(client.localPort(), 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[1].endsWith(local) && f[2].endsWith(remote))
            return unsent + f[4].split(':').value(1).toLongLong(nullptr, 16);
    }
    return -1;
}

// Waits until what the client sent has reached the program: nothing left in flight, or what is
// left no longer taken (the program stopped reading) for a second. False after 10 s.
bool waitUntilTaken(const QTcpSocket &client, quint16 port)
{
    QElapsedTimer clock, still;
    clock.start();
    still.start();
    qint64 last = inFlight(client, port);
    while (clock.elapsed() < 10000) {
        if (last == 0 || (last > 0 && still.elapsed() > 1000))
            return true;
        QTest::qWait(20);
        const qint64 now = inFlight(client, port);
        if (now != last)
            still.start();
        last = now;
    }
    return false;
}

QByteArray pageOf(qint64 top, qint64 bottom, qint64 left, qint64 right)
{
    return "<html><head><title>Oculet Control</title></head><body><ul><li>Top: " + QByteArray::number(top) +
           "</li><li>Bottom: " + QByteArray::number(bottom) + "</li><li>Left: " + QByteArray::number(left) +
           "</li><li>Right: " + QByteArray::number(right) + "</li></ul></body></html>";
}

int sendOne(const char *path, const char *hex)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(path));
    if (!socket.waitForConnected(2000))
        return 2;
    socket.write(QByteArray::fromHex(hex));
    socket.flush();
    // Held open a while: a refused client is closed by the other end.
    socket.waitForDisconnected(1000);
    return socket.state() == QLocalSocket::UnconnectedState ? 0 : 1;
}

} // namespace

class TestFramewickProgram : public QObject {
    Q_OBJECT

    QTemporaryDir mHome;
    std::unique_ptr<FakeGlintarControl> mPeer;
    std::unique_ptr<QProcess> mFramewick;
    quint16 mPort = 0;

    QString ipcFolder() const { return mHome.path() + QStringLiteral("/ipc"); }

    // framewick started as our child, connected both ways, settings frame sent first. With a
    // display, framewick is told that one is there, as on a desktop; without, it has none.
    [[nodiscard]] bool start(const QString &display = {})
    {
        mPeer = std::make_unique<FakeGlintarControl>(ipcFolder());
        mPort = freePort();
        if (!mPeer->listening() || mPort == 0)
            return false;
        mFramewick = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GLINTAR_IPC_DIR"), ipcFolder());
        env.insert(QStringLiteral("FRAMEWICK_HTTP_PORT"), QString::number(mPort));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome.path() + QStringLiteral("/config"));
        if (display.isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), display);
        mFramewick->setProcessEnvironment(env);
        mFramewick->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mFramewick->start(QStringLiteral(FRAMEWICK_EXE), {});
        if (!mFramewick->waitForStarted(5000) || !mPeer->waitForFramewick(10000) ||
            !mPeer->connectToFramewick())
            return false;
        mPeer->send(CB::settings(0, 0x00FF00));
        // The page is up once it answers.
        return QTest::qWaitFor([this] { return !get(mPort, "/oculet").isEmpty(); }, 5000);
    }

    [[nodiscard]] bool waitForExit(int *code)
    {
        if (!mFramewick->waitForFinished(5000))
            return false;
        *code = mFramewick->exitStatus() == QProcess::NormalExit ? mFramewick->exitCode() : -1;
        return true;
    }

    static QString chromium()
    {
        for (const char *name : {"chromium", "chromium-browser"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!path.isEmpty())
                return path;
        }
        return {};
    }

    QByteArray dumpDom(const QString &url)
    {
        QProcess browser;
        browser.setProcessChannelMode(QProcess::SeparateChannels);
        // Loopback only: the browser's own background traffic is switched off.
        const QStringList args{QStringLiteral("--headless"),
                               QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"),
                               QStringLiteral("--no-first-run"),
                               QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"),
                               QStringLiteral("--disable-sync"),
                               QStringLiteral("--no-pings"),
                               QStringLiteral("--user-data-dir=") + mHome.path() +
                                   QStringLiteral("/chromium"),
                               QStringLiteral("--virtual-time-budget=2000"),
                               QStringLiteral("--dump-dom"),
                               url};
        browser.start(chromium(), args);
        if (!browser.waitForFinished(30000)) {
            browser.kill();
            browser.waitForFinished(1000);
            return {};
        }
        return browser.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mHome.isValid());
        qputenv("GLINTAR_IPC_DIR", ipcFolder().toUtf8());
        QVERIFY(SocketFolder::locate().ok());
    }

    void cleanup()
    {
        if (mFramewick && mFramewick->state() != QProcess::NotRunning) {
            mFramewick->kill();
            mFramewick->waitForFinished(3000);
        }
        mFramewick.reset();
        mPeer.reset();
    }

    void pageAnswersExactlyAndSendsTheExactSelection()
    {
        QVERIFY(start());
        const QByteArray page = pageOf(5, 400, 0, 0);
        QCOMPARE(get(mPort, "/oculet?top=5&bottom=400"),
                 "HTTP/1.1 200 N/A\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" +
                     page);
        // No report yet: the aspect byte is 0xFF.
        QVERIFY(mPeer->waitForFrames(1));
        QCOMPARE(mPeer->frames(), QList<QByteArray>{QByteArray::fromHex("0E0101000000000000050190FF5B")});
    }

    void reportsReachTheProgramsState()
    {
        QVERIFY(start());
        mPeer->send(reportFrame(100, 900, 50, 600, 2));
        QTRY_COMPARE(get(mPort, "/oculet").endsWith(pageOf(50, 600, 100, 900)), true);
        // Left and right are desktop x coordinates; the main screen starts at 0.
        QVERIFY(
            get(mPort, "/oculet?left=20&right=1e300").endsWith(pageOf(50, 600, 20, 9223372036854775807LL)));
        QVERIFY(mPeer->waitForFrames(1));
        // The pages without variables above sent nothing (the link keeps its order, so anything
        // they sent would come first), and the report's aspect 2 goes out with this page's edges
        // (right wraps to its low 16 bits).
        QCOMPARE(mPeer->frames(), QList<QByteArray>{CB::selection(20, 9223372036854775807LL, 50, 600, 2)});
        // Bad and short frames change nothing; the program runs on.
        mPeer->send(QByteArray::fromHex("040606F0"));
        mPeer->send(reportFrame(1, 2, 3, 4, 0).left(19));
        QVERIFY(mPeer->waitUntilRead());
        QVERIFY(get(mPort, "/oculet").endsWith(pageOf(50, 600, 20, 9223372036854775807LL)));
        QCOMPARE(mFramewick->state(), QProcess::Running);
    }

    void quitFrameAndPeerClosingEndWithCodeZero_data()
    {
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("quit frame") << true;
        QTest::newRow("peer closes") << false;
    }

    void quitFrameAndPeerClosingEndWithCodeZero()
    {
        QFETCH(bool, byFrame);
        QVERIFY(start());
        if (byFrame)
            mPeer->send(CB::build(CB::kQuit));
        else
            mPeer->closeTalker();
        int code = -2;
        QVERIFY(waitForExit(&code));
        QCOMPARE(code, 0);
    }

    // Glintar Control writes its frames back to back: the settings and a report in one write,
    // then a report and the quit; each frame acts.
    void framesWrittenBackToBackAllAct()
    {
        QVERIFY(start());
        mPeer->send(CB::settings(0, 0x0000FF) + reportFrame(100, 900, 50, 600, 2));
        QTRY_COMPARE(get(mPort, "/oculet").endsWith(pageOf(50, 600, 100, 900)), true);
        mPeer->send(reportFrame(1, 2, 3, 4, 0) + CB::build(CB::kQuit));
        int code = -2;
        QVERIFY(waitForExit(&code));
        QCOMPARE(code, 0);
    }

    void aClientThatIsNotTheParentIsRefused()
    {
        QVERIFY(start());
        // A sibling process (our child, not framewick's parent) tries the quit frame.
        QProcess intruder;
        intruder.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--send"), SocketFolder::talkerPath(ipcFolder()),
                        QString::fromLatin1(CB::build(CB::kQuit).toHex())});
        QVERIFY(intruder.waitForFinished(5000));
        QCOMPARE(intruder.exitCode(), 0); // closed by framewick
        // Glintar Control's own connection still works: framewick has gone on past the
        // intruder's frame and answers, so that frame did not end it.
        mPeer->send(reportFrame(7, 8, 9, 10, 0));
        QTRY_COMPARE(get(mPort, "/oculet").endsWith(pageOf(9, 10, 7, 8)), true);
        QCOMPARE(mFramewick->state(), QProcess::Running);
    }

    // Neither bytes that never become a request nor answers a client does not read pile up in
    // the program: its peak memory stays within 32 MiB of what it held at the start.
    void unansweredBytesAndUnreadAnswersAreBounded_data()
    {
        QTest::addColumn<bool>("emptyLineFirst");
        QTest::newRow("empty line, then 64 MiB") << true;
        QTest::newRow("pipelining without reading") << false;
    }
    void unansweredBytesAndUnreadAnswersAreBounded()
    {
        QFETCH(bool, emptyLineFirst);
        QVERIFY(start());
        const qint64 pid = mFramewick->processId();
        const qint64 startKiB = memoryKiB(pid, "VmRSS");
        QVERIFY2(startKiB > 0, "no /proc/<pid>/status");

        QTcpSocket client;
        // The test reads nothing: 4 KiB of answers are taken, the rest waits in the program.
        client.setReadBufferSize(4096);
        client.connectToHost(QHostAddress::LocalHost, mPort);
        QVERIFY(client.waitForConnected(2000));
        constexpr qint64 kFlood = 64 << 20;
        qint64 written = 0;
        bool closedByTheProgram = false;
        if (emptyLineFirst) {
            client.write("\r\n\r\n");
            const QByteArray chunk(1 << 20, 'a');
            written = pushWhileTaken(client, kFlood, 2000, 20000, [&] { return chunk; });
            // Cut off at once, not after the five seconds a request may take to arrive.
            closedByTheProgram =
                client.state() == QAbstractSocket::UnconnectedState || client.waitForDisconnected(3000);
        } else {
            const QByteArray chunk = request("/oculet").repeated(2048);
            written = pushWhileTaken(client, kFlood, 1000, 8000, [&] { return chunk; });
            // What was sent is in the program, or waits in its socket because it stopped reading.
            QVERIFY2(waitUntilTaken(client, mPort), "the program kept reading for 10 s");
        }
        const qint64 peakKiB = memoryKiB(pid, "VmHWM");
        qInfo("sent %lld bytes; framewick RSS at start %lld KiB, peak %lld KiB, now %lld KiB", written,
              startKiB, peakKiB, memoryKiB(pid, "VmRSS"));
        if (kMemoryFiguresHold)
            QVERIFY2(peakKiB - startKiB <= 32 * 1024, qPrintable(QString::number(peakKiB - startKiB)));
        else
            qInfo("not compared: the address sanitizer keeps freed memory resident");
        QCOMPARE(closedByTheProgram, emptyLineFirst);
        client.abort();
        // The server carries on.
        QVERIFY(get(mPort, "/oculet").endsWith(pageOf(0, 0, 0, 0)));
    }

    // With ten connections each in the middle of a request, one more is still taken and answered
    // at once, and none of the ten is closed for it: each is answered once its request is whole.
    void aFullServerAnswersTheNewConnectionAndKeepsTheBusyOnes()
    {
        QVERIFY(start());
        std::vector<std::unique_ptr<QTcpSocket>> busy;
        for (int i = 0; i < 10; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, mPort);
            QVERIFY(socket->waitForConnected(2000));
            socket->write("GET /oculet HTTP/1.1\r\nHost: 127");
            QVERIFY(socket->waitForBytesWritten(1000));
            // The program has taken the connection and read its half request.
            QVERIFY2(QTest::qWaitFor([&] { return inFlight(*socket, mPort) == 0; }, 10000),
                     qPrintable(QStringLiteral("connection %1 not read").arg(i)));
            busy.push_back(std::move(socket));
        }
        const QByteArray page = pageOf(0, 0, 0, 0);
        const QByteArray expected =
            "HTTP/1.1 200 N/A\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page;
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, mPort);
        QVERIFY(extra.waitForConnected(2000));
        extra.write(request("/oculet"));
        QCOMPARE(answerOn(extra), expected);
        for (const std::unique_ptr<QTcpSocket> &socket : busy)
            socket->write(".0.0.1\r\n\r\n");
        for (const std::unique_ptr<QTcpSocket> &socket : busy)
            QCOMPARE(answerOn(*socket), expected);
    }

    // A request sent just before a burst of connections is answered, whatever the burst makes
    // the full server close. Three rounds: the race does not show every time.
    void aRequestJustBeforeABurstOfConnectionsIsAnswered()
    {
        QVERIFY(start());
        const QByteArray page = pageOf(0, 0, 0, 0);
        const QByteArray expected =
            "HTTP/1.1 200 N/A\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page;
        for (int round = 0; round < 3; ++round) {
            QTcpSocket normal;
            normal.connectToHost(QHostAddress::LocalHost, mPort);
            QVERIFY(normal.waitForConnected(2000));
            normal.write(request("/oculet"));
            QVERIFY(normal.waitForBytesWritten(1000));
            std::vector<std::unique_ptr<QTcpSocket>> burst;
            for (int i = 0; i < 100; ++i) {
                burst.push_back(std::make_unique<QTcpSocket>());
                burst.back()->connectToHost(QHostAddress::LocalHost, mPort);
            }
            QCOMPARE(answerOn(normal), expected);
        }
    }

    // Run headless on a desktop, framewick leaves the desktop alone: an X server of our own plays
    // the user's display, and once framewick has shown its control window and its frame, that
    // server holds no window at all.
    void headlessOnADesktopMapsNothingThere()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (xvfb.isEmpty() || xwininfo.isEmpty())
            GLINTAR_CANNOT_RUN(
                "Xvfb or xwininfo is not installed (scripts/install-deps --test installs them)");
        QProcess server;
        server.setProcessChannelMode(QProcess::SeparateChannels);
        // Xvfb picks a free display number and writes it to the descriptor given, here its output;
        // it never resets, so a probe that leaves before framewick connects cannot drop framewick.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x800x24")});
        QVERIFY(server.waitForStarted(5000));
        const auto stopServer = qScopeGuard([&server] {
            server.terminate();
            if (!server.waitForFinished(3000))
                server.kill();
            server.waitForFinished(1000);
        });
        QByteArray number;
        QVERIFY(QTest::qWaitFor(
            [&] {
                number += server.readAllStandardOutput();
                return number.endsWith('\n');
            },
            10000));
        const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // The root window's children, as xwininfo lists them ("0 children." when there are none).
        QString listing;
        const auto windowsOn = [&] {
            QProcess info;
            info.start(xwininfo, {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                  QStringLiteral("-children")});
            listing =
                info.waitForFinished(5000) ? QString::fromLocal8Bit(info.readAllStandardOutput()) : QString();
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("(\\d+) child")).match(listing);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QVERIFY2(windowsOn() == 0, qPrintable(listing));

        QVERIFY(start(display));
        mPeer->send(reportFrame(100, 900, 50, 600, 2));
        QTRY_COMPARE(get(mPort, "/oculet").endsWith(pageOf(50, 600, 100, 900)), true);
        // An X client has made its first windows (the connection's own) long before it answers.
        QCOMPARE(mFramewick->state(), QProcess::Running);
        QVERIFY2(windowsOn() == 0, qPrintable(listing));
    }

    void pageInHeadlessChromium()
    {
        if (chromium().isEmpty())
            GLINTAR_CANNOT_RUN("chromium is not installed (scripts/install-deps --test installs it)");
        QVERIFY(start());
        const QString base = QStringLiteral("http://127.0.0.1:%1/oculet").arg(mPort);
        // Each load shows the edges and sends one selection; repeated loads work.
        for (int i = 1; i <= 2; ++i) {
            const QByteArray dom = dumpDom(base + QStringLiteral("?top=%1&bottom=300").arg(i));
            QVERIFY2(dom.contains("<li>Top: " + QByteArray::number(i) + "</li><li>Bottom: 300</li>"),
                     dom.constData());
            QTRY_COMPARE(mPeer->frames().size(), i);
            QCOMPARE(mPeer->frames().last(), CB::selection(0, 0, i, 300, -1));
        }
        // A page of another origin that loads the control page still moves the selection.
        const QString other = mHome.path() + QStringLiteral("/other.html");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("<html><body><img src=\"%1?top=77&bottom=88\"></body></html>").arg(base).toUtf8());
        file.close();
        (void)dumpDom(QUrl::fromLocalFile(other).toString());
        QTRY_COMPARE(mPeer->frames().size(), 3);
        QCOMPARE(mPeer->frames().last(), CB::selection(0, 0, 77, 88, -1));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--send") == 0) {
        QCoreApplication app(argc, argv);
        return sendOne(argv[2], argv[3]);
    }
    QCoreApplication app(argc, argv);
    TestFramewickProgram test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}
#include "tst_framewick_program.moc"
