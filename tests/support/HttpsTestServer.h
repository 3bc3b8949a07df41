#pragma once
// A small HTTPS server on 127.0.0.1 for the updater's transfer tests: canned replies by path,
// answered on the test's own event loop. A reply can trickle its body, stop short, reset the
// connection mid-body, or send a body far larger than memory. Every connection is closed after
// one reply.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <utility>

namespace GlintarTest {

class HttpsTestServer final : public QTcpServer {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Bytes of body per 20 ms tick; 0 sends the body at once.
        int chunkBytes = 0;
        // Resets the connection (TCP RST) once this many body bytes are out; -1 never.
        qint64 resetAfter = -1;
        // Above 0: in place of body, this many bytes of text lines made as the connection takes
        // them (the next piece only once the last has gone out), so that a body of gigabytes
        // costs no memory and stops being made when the client goes.
        qint64 generatedBytes = 0;
    };

    explicit HttpsTestServer(QObject *parent = nullptr);
    // Listens on 127.0.0.1 (any free port) with the certificate and key; false when either does
    // not load or the port cannot be had.
    [[nodiscard]] bool start(const QString &certFile, const QString &keyFile);
    void setReply(const QByteArray &path, const Reply &reply);
    // A redirect from path to location (status 302).
    void setRedirect(const QByteArray &path, const QByteArray &location);
    // "https://localhost:<port>" followed by path.
    [[nodiscard]] QByteArray url(const QByteArray &path) const;

    // The paths asked for, in order (HTTP/1.1 requests only).
    QList<QByteArray> requestedPaths;
    // Bytes of generated bodies handed to the connections so far, all replies together.
    qint64 generatedBytesSent = 0;

    // Offers HTTP/2 in the TLS handshake (ALPN "h2", then "http/1.1"). A client that takes it gets
    // "404" with no body for every request (the request's headers are compressed and not read);
    // each HTTP/2 request is counted here. Set before the first connection.
    bool offerHttp2 = false;
    int http2Requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answerHttp2(QSslSocket *socket, QByteArray &received);
    void sendGenerated(QSslSocket *socket, qint64 bytes);
    QSslCertificate mCertificate;
    QSslKey mKey;
    QHash<QByteArray, Reply> mReplies;
};

} // namespace GlintarTest
