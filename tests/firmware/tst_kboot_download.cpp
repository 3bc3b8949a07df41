// The manual programmer's download from a loopback HTTP server: a 2xx answer is taken into the
// private folder; an error status, an image over the cap and a redirect to a local file are
// refused with the failure message; the window is disabled while the download waits. With
// GLINTAR_SCREENSHOT_DIR set it also saves pictures of the window (run it under xvfb-run).

#include "firmware/KBootTool.h"
#include "firmware/window/kbootWindow.h"
#include "support/FirmwareDoubles.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kImage = "S00600004844521B\r\nS9030000FC\r\n";

// Answers each request by its path; "/hold" sends its headers and then nothing more.
class LoopbackServer : public QTcpServer {
public:
    LoopbackServer()
    {
        if (!listen(QHostAddress::LocalHost))
            qFatal("cannot listen on the loopback address");
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    [[nodiscard]] QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }
    QStringList paths;
    QPointer<QTcpSocket> held;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        paths << QString::fromLatin1(path);
        const auto reply = [socket](const QByteArray &status, const QByteArray &body,
                                    const QByteArray &extra = {}) {
            socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n" + extra + "\r\n" + body);
            socket->disconnectFromHost();
        };
        if (path == "/image.s19") {
            reply("200 OK", kImage);
        } else if (path == "/missing") {
            reply("404 Not Found", "no such image");
        } else if (path == "/big") {
            reply("200 OK", QByteArray(kbootWindow::kMaxDownload + 1, 'S'));
        } else if (path == "/to-file") {
            reply("302 Found", {}, "Location: file:///etc/hostname\r\n");
        } else if (path == "/to-image") {
            reply("302 Found", {}, "Location: " + url("/image.s19").toLatin1() + "\r\n");
        } else if (path == "/hold") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nS0");
            held = socket;
        } else {
            reply("500 Internal Server Error", {});
        }
    }
};

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<FirmwareTest::AnsweringAsk> ask = std::make_shared<FirmwareTest::AnsweringAsk>();
    LoopbackServer server;
    std::unique_ptr<KBootTool> kboot;
    kbootWindow *window = nullptr;

    Fixture()
    {
        KBootToolEnvironment env;
        env.toolPath = dir.filePath(QStringLiteral("no-tool"));
        env.ask = ask;
        env.kbootDeviceCount = [] { return 1; };
        env.pause = [](int) {};
        env.tempFolder = dir.filePath(QStringLiteral("private"));
        env.quitting = [] { return false; };
        env.makeWindow = &kbootWindow::make;
        QDir().mkpath(env.tempFolder);
        kboot = std::make_unique<KBootTool>(std::move(env));
        kboot->Start(nullptr);
        window = dynamic_cast<kbootWindow *>(kboot->kbootWin());
    }
    void download(const QString &url)
    {
        window->FileURLField->setText(url);
        QTest::mouseClick(window->DownloadButton, Qt::LeftButton);
    }
    [[nodiscard]] QString target() const { return dir.filePath(QStringLiteral("private/temp-file.s19")); }
};

} // namespace

class TestKBootDownload : public QObject {
    Q_OBJECT

private slots:
    void takesA2xxAnswer_data();
    void takesA2xxAnswer();
    void refuses_data();
    void refuses();
    void waitDisablesTheWindow();
};

void TestKBootDownload::takesA2xxAnswer_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("direct") << "/image.s19";
    QTest::newRow("redirect to another web address") << "/to-image";
}

void TestKBootDownload::takesA2xxAnswer()
{
    QFETCH(QString, path);
    Fixture fx;
    fx.window->FilePathField->setText(QStringLiteral("/older/path.s19"));
    fx.download(fx.server.url(path.toLatin1().constData()));
    QTRY_VERIFY_WITH_TIMEOUT(fx.window->isEnabled(), 10000);
    QVERIFY(fx.ask->messages.isEmpty());
    QCOMPARE(fx.kboot->filePath, fx.target());
    QCOMPARE(fx.window->FilePathField->text(), QStringLiteral("/older/path.s19")); // the field keeps its text
    QFile file(fx.target());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kImage);
}

void TestKBootDownload::refuses_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("error status") << "/missing";
    QTest::newRow("over the cap") << "/big";
    QTest::newRow("redirect to a local file") << "/to-file";
    QTest::newRow("server error") << "/other";
}

void TestKBootDownload::refuses()
{
    QFETCH(QString, path);
    Fixture fx;
    fx.kboot->filePath = QStringLiteral("/kept.s19");
    const QString url = fx.server.url(path.toLatin1().constData());
    fx.download(url);
    QTRY_VERIFY_WITH_TIMEOUT(fx.window->isEnabled(), 10000);
    QCOMPARE(fx.ask->messages, QStringList{QStringLiteral("KBOOT Programmer: Failed to download ") + url});
    QCOMPARE(fx.kboot->filePath, QStringLiteral("/kept.s19"));
    QVERIFY(!QFile::exists(fx.target()));
}

void TestKBootDownload::waitDisablesTheWindow()
{
    Fixture fx;
    fx.window->SerialNumberField->setText(QStringLiteral("W0042"));
    fx.window->HWVersionField->setText(QStringLiteral("1"));
    fx.download(fx.server.url("/hold"));
    QVERIFY(!fx.window->isEnabled());
    QTRY_VERIFY(!fx.server.paths.isEmpty());
    // A second press, or a programming run, cannot start while the first waits.
    // A request is made on the spot (the reply object exists at once), so counting the replies
    // shows the refusal without waiting for something not to arrive.
    fx.window->DownloadButton_Action();
    QCOMPARE(fx.kboot->network().findChildren<QNetworkReply *>().size(), 1);
    QVERIFY(!fx.window->isEnabled());

    const QString folder = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        fx.kboot->CheckKBOOT(); // a console line to show
        QTest::qWait(100);
        QVERIFY(
            fx.window->grab().save(QDir(folder).filePath(QStringLiteral("kboot-window-downloading.png"))));
    }
    // The server drops the connection half-way: the wait ends with the failure message.
    QTRY_VERIFY(fx.server.held);
    fx.server.held->abort();
    QTRY_VERIFY_WITH_TIMEOUT(fx.window->isEnabled(), 10000);
    QCOMPARE(fx.ask->messages.size(), 1);
    QCOMPARE(fx.server.paths.size(), 1);
    if (!folder.isEmpty()) {
        fx.kboot->Program();
        QVERIFY(fx.window->grab().save(QDir(folder).filePath(QStringLiteral("kboot-window-failed.png"))));
    }
}

QTEST_MAIN(TestKBootDownload)
#include "tst_kboot_download.moc"
