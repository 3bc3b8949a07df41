#pragma once
// A one-request HTTPS service on 127.0.0.1 for tests, with a throwaway certificate authority
// and server certificates made by the openssl tool in a temporary folder. It reads one HTTP
// request (headers and a Content-Length body), records it and answers with the reply body
// given, or with a body that begins with it and never ends, or with headers that never end, or
// not at all. Nothing leaves the loopback interface.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace GlintarTest {

// Makes "<name>-ca.pem" and, signed by it, "<name>-server.pem"/".key" for the subject
// alternative name given ("IP:127.0.0.1", "DNS:other.test").
class TestCertificates {
public:
    [[nodiscard]] static bool opensslAvailable()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
    }

    // False (with error set) when openssl failed.
    bool make(const QString &name, const QString &subjectAltName)
    {
        if (!mDir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString ca = path(name + QStringLiteral("-ca"));
        const QString server = path(name + QStringLiteral("-server"));
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                 QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                             ca + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Throwaway Test CA ") + name,
                             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                             QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
            return false;
        if (!run(QStringList{QStringLiteral("req")} + ec +
                 QStringList{QStringLiteral("-keyout"), server + QStringLiteral(".key"),
                             QStringLiteral("-out"), server + QStringLiteral(".csr"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=test server")}))
            return false;
        QFile ext(server + QStringLiteral(".ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
                  subjectAltName.toUtf8() + "\n");
        ext.close();
        return run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    server + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                    QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-out"), server + QStringLiteral(".pem"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), server + QStringLiteral(".ext")});
    }

    [[nodiscard]] QSslCertificate ca(const QString &name) const
    {
        return cert(path(name + QStringLiteral("-ca.pem")));
    }
    [[nodiscard]] QSslCertificate server(const QString &name) const
    {
        return cert(path(name + QStringLiteral("-server.pem")));
    }
    [[nodiscard]] QSslKey serverKey(const QString &name) const
    {
        QFile f(path(name + QStringLiteral("-server.key")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QSslKey(f.readAll(), QSsl::Ec);
    }

    QString error;

private:
    [[nodiscard]] QString path(const QString &file) const { return mDir.filePath(file); }
    static QSslCertificate cert(const QString &file)
    {
        const auto list = QSslCertificate::fromPath(file);
        return list.isEmpty() ? QSslCertificate() : list.first();
    }
    bool run(const QStringList &arguments)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            error = QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        return true;
    }
    QTemporaryDir mDir;
};

class TlsTestServer {
public:
    enum class Reply {
        Whole,          // the reply body, with its Content-Length
        Endless,        // the reply body, then filler for as long as the client reads
        EndlessHeaders, // a status line, then header lines for as long as the client reads
        Silent,         // nothing: the connection stays open and quiet
    };

    TlsTestServer(const QSslCertificate &certificate, const QSslKey &key, QByteArray replyBody,
                  Reply shape = Reply::Whole)
        : mReply(std::move(replyBody)), mShape(shape)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificate
        mServer.setSslConfiguration(tls);
        mServer.setHandshakeTimeout(5000);
        QObject::connect(&mServer, &QSslServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = mServer.nextPendingConnection()) {
                socket->setParent(&mServer);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
            }
        });
        QObject::connect(&mServer, &QSslServer::errorOccurred,
                         [this](QSslSocket *, QAbstractSocket::SocketError) { ++handshakeFailures; });
        QObject::connect(&mServer, &QSslServer::peerVerifyError,
                         [this](QSslSocket *, const QSslError &) { ++handshakeFailures; });
        listening = mServer.listen(QHostAddress::LocalHost, 0);
    }

    [[nodiscard]] quint16 port() const { return mServer.serverPort(); }

    bool listening = false;
    int handshakeFailures = 0;
    int requests = 0;
    QByteArray requestHead; // request line and headers
    QByteArray requestBody;
    // Endless replies: the body (or header) bytes written so far, and whether the client closed
    // the connection.
    qint64 bodyBytesSent = 0;
    bool clientClosed = false;

private:
    void read(QTcpSocket *socket)
    {
        mBuffer += socket->readAll();
        if (mBuffer.size() > 1024 * 1024) { // a test request is small
            socket->abort();
            return;
        }
        const qsizetype end = mBuffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = mBuffer.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (mBuffer.size() < end + 4 + length)
            return;
        ++requests;
        requestHead = head;
        requestBody = mBuffer.mid(end + 4, length);
        mBuffer.clear();
        QObject::connect(socket, &QTcpSocket::disconnected, [this] { clientClosed = true; });
        if (mShape == Reply::Silent)
            return;
        if (mShape == Reply::Endless) {
            bodyBytesSent += mReply.size();
            sendEndless(socket,
                        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + mReply,
                        QByteArray(64 * 1024, 'x'));
            return;
        }
        if (mShape == Reply::EndlessHeaders) {
            sendEndless(socket, "HTTP/1.1 200 OK\r\n",
                        QByteArray("X-Filler: ").append(1000, 'x').append("\r\n").repeated(64));
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(mReply.size()) + "\r\n\r\n" + mReply);
        socket->disconnectFromHost();
    }

    // The start, then the filler until the connection closes, which only the client does. A
    // little is kept queued ahead, so the filler comes as fast as the client takes it.
    void sendEndless(QTcpSocket *socket, const QByteArray &start, const QByteArray &filler)
    {
        socket->write(start);
        auto *tls = qobject_cast<QSslSocket *>(socket);
        // The TLS socket encrypts as it is written to: what waits is its encrypted bytes.
        const auto topUp = [this, tls, filler] {
            while (tls->state() == QAbstractSocket::ConnectedState &&
                   tls->bytesToWrite() + tls->encryptedBytesToWrite() < 256 * 1024) {
                tls->write(filler);
                bodyBytesSent += filler.size();
            }
        };
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, topUp);
        topUp();
    }

    QSslServer mServer;
    QByteArray mReply;
    Reply mShape;
    QByteArray mBuffer;
};

} // namespace GlintarTest
