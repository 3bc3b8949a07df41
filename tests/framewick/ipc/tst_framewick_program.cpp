// The real framewick program with a fake Glintar Control on a private socket folder and its
// control page on a free loopback port: the page's exact answer and the exact selection frame it
// sends, reports shown on the page, the two ways the link ends the program (exit code 0), a
// client that is not the parent refused, and the page in headless Chromium (also from another
// origin). Run with --send <socket> <hex> the test is instead a client that writes one frame.

#include "support/framewick/FakeGlintarControl.h"

#include <QDir>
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
#include <memory>

using namespace FramewickTest;
namespace CB = ControlBlock;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// One request on a fresh connection; the whole answer (the page closes nothing, so the answer
// ends where its Content-Length says).
QByteArray get(quint16 port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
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
    return answer;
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
        // A page without variables changes nothing and sends nothing.
        QTest::qWait(100);
        QVERIFY(mPeer->frames().isEmpty());
        // Left and right are desktop x coordinates; the main screen starts at 0.
        QVERIFY(
            get(mPort, "/oculet?left=20&right=1e300").endsWith(pageOf(50, 600, 20, 9223372036854775807LL)));
        QVERIFY(mPeer->waitForFrames(1));
        // The report's aspect 2 goes out with the page's edges (right wraps to its low 16 bits).
        QCOMPARE(mPeer->frames().first(), CB::selection(20, 9223372036854775807LL, 50, 600, 2));
        // Bad and short frames change nothing; the program runs on.
        mPeer->send(QByteArray::fromHex("040606F0"));
        mPeer->send(reportFrame(1, 2, 3, 4, 0).left(19));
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
            mPeer->send(CB::build(CB::kQuit), 0);
        else
            mPeer->closeTalker();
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
        QTest::qWait(200);
        QCOMPARE(mFramewick->state(), QProcess::Running);
        // Glintar Control's own connection still works.
        mPeer->send(reportFrame(7, 8, 9, 10, 0));
        QTRY_COMPARE(get(mPort, "/oculet").endsWith(pageOf(9, 10, 7, 8)), true);
    }

    // Run headless on a desktop, framewick leaves the desktop alone: an X server of our own plays
    // the user's display, and once framewick has shown its control window and its frame, that
    // server holds no window at all.
    void headlessOnADesktopMapsNothingThere()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (xvfb.isEmpty() || xwininfo.isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("Xvfb or xwininfo is missing (scripts/install-deps --test installs them)");
            QSKIP("Xvfb or xwininfo is not installed (scripts/install-deps --test installs them)");
        }
        QProcess server;
        server.setProcessChannelMode(QProcess::SeparateChannels);
        // Xvfb picks a free display number and writes it to the descriptor given, here its output.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x800x24")});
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
        if (chromium().isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("chromium is missing (scripts/install-deps --test installs it)");
            QSKIP("chromium is not installed (scripts/install-deps --test installs it)");
        }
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
    return QTest::qExec(&test, argc, argv);
}
#include "tst_framewick_program.moc"
