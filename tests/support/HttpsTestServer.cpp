#include "support/HttpsTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <memory>

#include <sys/socket.h>

namespace GlintarTest {

namespace {
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

void resetConnection(QSslSocket *socket)
{
    // Linger 0: close() sends RST instead of FIN.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    socket->abort();
}
} // namespace

HttpsTestServer::HttpsTestServer(QObject *parent) : QTcpServer(parent) {}

bool HttpsTestServer::start(const QString &certFile, const QString &keyFile)
{
    QFile cert(certFile);
    QFile keyData(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !keyData.open(QIODevice::ReadOnly))
        return false;
    mCertificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    mKey = QSslKey(keyData.readAll(), QSsl::Ec, QSsl::Pem);
    if (mCertificate.isNull() || mKey.isNull())
        return false;
    return listen(QHostAddress::LocalHost, 0);
}

void HttpsTestServer::setReply(const QByteArray &path, const Reply &reply)
{
    mReplies.insert(path, reply);
}

void HttpsTestServer::setRedirect(const QByteArray &path, const QByteArray &location)
{
    Reply r;
    r.status = 302;
    r.headers = {{"Location", location}};
    mReplies.insert(path, r);
}

QByteArray HttpsTestServer::url(const QByteArray &path) const
{
    return "https://localhost:" + QByteArray::number(serverPort()) + path;
}

void HttpsTestServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    QSslConfiguration tls = socket->sslConfiguration();
    tls.setLocalCertificate(mCertificate);
    tls.setPrivateKey(mKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    socket->setSslConfiguration(tls);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &) { socket->abort(); });
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0 || request->isEmpty())
            return;
        const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
        const QByteArray path = line.size() > 1 ? line.at(1) : QByteArray("/");
        request->clear();
        requestedPaths << path;
        const Reply reply = mReplies.value(path, Reply{404, "not here", {}, 0, -1});
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        const qint64 stopAt =
            reply.resetAfter >= 0 ? std::min<qint64>(reply.resetAfter, reply.body.size()) : reply.body.size();
        if (reply.chunkBytes <= 0) {
            socket->write(reply.body.left(stopAt));
            if (reply.resetAfter >= 0) {
                socket->flush();
                QTimer::singleShot(50, socket, [socket] { resetConnection(socket); });
            } else {
                socket->disconnectFromHost();
            }
            return;
        }
        auto *tick = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        connect(tick, &QTimer::timeout, socket, [socket, tick, reply, sent, stopAt] {
            const QByteArray piece =
                reply.body.mid(*sent, std::min<qint64>(reply.chunkBytes, stopAt - *sent));
            socket->write(piece);
            *sent += piece.size();
            if (*sent < stopAt)
                return;
            tick->stop();
            if (reply.resetAfter >= 0)
                resetConnection(socket);
            else
                socket->disconnectFromHost();
        });
        tick->start(20);
    });
    socket->startServerEncryption();
}

} // namespace GlintarTest
