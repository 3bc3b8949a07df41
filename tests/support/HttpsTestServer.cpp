/*
 * Serves scripted replies over TLS on localhost, so that a test can meet redirects, errors, slow
 * bodies, cut connections and very long downloads. start() loads the certificate and key that
 * incomingConnection() gives each new socket, and the replies are looked up by path once a
 * request's headers are complete. The protocol agreed in the TLS handshake then decides the path:
 * HTTP/1.1 requests get the scripted reply, while HTTP/2 requests are counted and get a bare 404.
 * Sockets, timers and per-connection buffers live no longer than their connection.
 */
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

// One HTTP/2 frame: 24-bit length, type, flags, 31-bit stream number, payload.
QByteArray http2Frame(quint8 type, quint8 flags, quint32 stream, const QByteArray &payload)
{
    // Numbers go out high byte first. A HEADERS frame with flags 0x5 on stream 1 and the one-byte
    // payload 8D becomes 00 00 01 01 05 00 00 00 01 8D.
    QByteArray frame;
    const auto length = static_cast<quint32>(payload.size());
    for (const int shift : {16, 8, 0})
        frame.append(static_cast<char>((length >> shift) & 0xFF));
    frame.append(static_cast<char>(type));
    frame.append(static_cast<char>(flags));
    for (const int shift : {24, 16, 8, 0})
        frame.append(static_cast<char>((stream >> shift) & 0xFF));
    return frame + payload;
}

void resetConnection(QSslSocket *socket)
{
    // Linger 0: close() sends RST instead of FIN.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // The option has to be set before this call, which closes the descriptor it applies to.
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
    // The key is read as an elliptic-curve key in PEM form; one that cannot be read that way comes
    // out null and start() returns false.
    mKey = QSslKey(keyData.readAll(), QSsl::Ec, QSsl::Pem);
    if (mCertificate.isNull() || mKey.isNull())
        return false;
    // Port 0 lets the system pick a free port, so url() gives a usable address only after start()
    // has succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

void HttpsTestServer::setReply(const QByteArray &path, const Reply &reply)
{
    // Replaces an earlier reply or redirect for the same path. The lookup happens per request, so
    // a change also reaches connections that are already open.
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
        // A socket that never took the descriptor will not emit disconnected, so the deleteLater
        // below could not clean it up.
        delete socket;
        return;
    }
    QSslConfiguration tls = socket->sslConfiguration();
    tls.setLocalCertificate(mCertificate);
    tls.setPrivateKey(mKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    // Read for each connection, so it must be set before the client connects. When it is off, no
    // "h2" is negotiated and the HTTP/1.1 branch answers.
    if (offerHttp2)
        tls.setAllowedNextProtocols({QByteArray(QSslConfiguration::ALPNProtocolHTTP2),
                                     QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
    socket->setSslConfiguration(tls);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &) { socket->abort(); });
    // Headers may arrive over several readyRead signals; this buffer keeps the earlier parts and
    // is freed with the connection's handler.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        if (socket->sslConfiguration().nextNegotiatedProtocol() == "h2") {
            request->append(socket->readAll());
            answerHttp2(socket, *request);
            return;
        }
        request->append(socket->readAll());
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0 || request->isEmpty())
            return;
        // "GET /a HTTP/1.1" splits into three parts and the middle one, "/a", is the key into the
        // replies, query string included.
        const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
        const QByteArray path = line.size() > 1 ? line.at(1) : QByteArray("/");
        request->clear();
        requestedPaths << path;
        const Reply reply = mReplies.value(path, Reply{404, "not here", {}, 0, -1});
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        // The full size is announced even when resetAfter cuts the body: with 1000 bytes and
        // resetAfter 300 the client is promised 1000, is sent 300, and can tell that the transfer
        // broke off.
        const qint64 length = reply.generatedBytes > 0 ? reply.generatedBytes : reply.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        if (reply.generatedBytes > 0) {
            sendGenerated(socket, reply.generatedBytes);
            return;
        }
        // A resetAfter beyond the body is held to its size; 0 sends the headers alone before the
        // reset.
        const qint64 stopAt =
            reply.resetAfter >= 0 ? std::min<qint64>(reply.resetAfter, reply.body.size()) : reply.body.size();
        if (reply.chunkBytes <= 0) {
            socket->write(reply.body.left(stopAt));
            if (reply.resetAfter >= 0) {
                socket->flush();
                // A reset can throw away data still queued, so the bytes get 50 ms to leave first.
                // With the socket as context, the call is dropped if the socket is gone by then.
                QTimer::singleShot(50, socket, [socket] { resetConnection(socket); });
            } else {
                socket->disconnectFromHost();
            }
            return;
        }
        // Owned by the socket, so a client that leaves early also ends the timer. A 1000-byte body
        // with chunkBytes 400 goes out as 400, 400 and 200 bytes, one piece every 20 ms.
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

void HttpsTestServer::sendGenerated(QSslSocket *socket, qint64 bytes)
{
    // 64 KiB of 64-byte lines at a time, the next piece once TLS has handed the last one to the
    // system: what is sent follows what the client reads, give or take the system's buffers.
    static const QByteArray piece = QByteArray(63, 'g').append('\n').repeated(1024);
    // Shared because connect() stores its own copy of pump; both copies must count down the same
    // remainder.
    auto left = std::make_shared<qint64>(bytes);
    const auto pump = [this, socket, left] {
        // Both the plain and the encrypted queue must be empty before the next piece, which keeps
        // memory use flat however large the reply is. The check on the remainder stops signals
        // that arrive after the last piece.
        if (*left <= 0 || socket->state() != QAbstractSocket::ConnectedState ||
            socket->bytesToWrite() + socket->encryptedBytesToWrite() > 0)
            return;
        const qint64 size = std::min<qint64>(piece.size(), *left);
        socket->write(piece.constData(), size);
        *left -= size;
        generatedBytesSent += size;
        if (*left == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
    // If the response head is still queued, this call does nothing and the signal for the head's
    // bytes starts the first piece.
    pump();
}

void HttpsTestServer::answerHttp2(QSslSocket *socket, QByteArray &received)
{
    // The client's connection preface, then its frames. Every complete HEADERS frame (type 1) opens
    // a request; the answer is the server's preface (an empty SETTINGS frame) once, the
    // acknowledgement of the client's SETTINGS, and one HEADERS frame ending the stream with
    // ":status: 404" (HPACK's static table entry 13, as one byte, 0x8D).
    static const QByteArray preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
    constexpr quint8 kHeaders = 1;
    constexpr quint8 kSettings = 4;
    constexpr quint8 kAck = 0x1;
    constexpr quint8 kEndStream = 0x1;
    constexpr quint8 kEndHeaders = 0x4;
    if (received.size() > 1024 * 1024) { // a test request is small
        socket->abort();
        return;
    }
    // Kept on the socket because this method runs anew for each arrival of data, while the preface
    // is exchanged once per connection.
    if (!socket->property("h2Preface").toBool()) {
        if (received.size() < preface.size())
            return;
        if (!received.startsWith(preface)) {
            socket->abort();
            return;
        }
        received.remove(0, preface.size());
        socket->setProperty("h2Preface", true);
        socket->write(http2Frame(kSettings, 0, 0, {}));
    }
    while (received.size() >= 9) {
        const quint32 length = (quint32(quint8(received[0])) << 16) | (quint32(quint8(received[1])) << 8) |
                               quint32(quint8(received[2]));
        // An incomplete frame stays in the buffer until more data arrives: length bytes 00 00 04
        // need 13 bytes in all, header included.
        if (received.size() < 9 + qsizetype(length))
            return;
        const quint8 type = quint8(received[3]);
        const quint8 flags = quint8(received[4]);
        const quint32 stream = ((quint32(quint8(received[5])) << 24) | (quint32(quint8(received[6])) << 16) |
                                (quint32(quint8(received[7])) << 8) | quint32(quint8(received[8]))) &
                               0x7FFFFFFFu;
        received.remove(0, 9 + qsizetype(length));
        // Only the client's own settings are acknowledged; its acknowledgement of the server's
        // must not be answered again.
        if (type == kSettings && !(flags & kAck)) {
            socket->write(http2Frame(kSettings, kAck, 0, {}));
        } else if (type == kHeaders && stream != 0) {
            ++http2Requests;
            socket->write(http2Frame(kHeaders, kEndStream | kEndHeaders, stream, QByteArray(1, char(0x8D))));
        }
    }
}

} // namespace GlintarTest
