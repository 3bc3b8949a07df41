#pragma once
// The listening side of the HTTP control server: accepts connections on the loopback addresses
// only (IPv4 and IPv6), at most MaximumSocketsConnected at once, keeps the URL table of files
// and request handlers, and routes each request.
//
// A full server makes room for a new connection: it closes a connection that is closing anyway,
// else the one idle longest among those with nothing in hand (no request begun, no answer
// unsent), else the one that has held something longest without finishing it. The newcomer is
// always taken, so that no ten clients, however slow or busy, lock the page out; each
// connection's own deadlines bound how long it may take to send a request and to take its
// answers.

#include "framewick/http/HTTPClientHandler.h"
#include "framewick/http/HTTPClock.h"
#include "framewick/http/HTTPRequestHandler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

namespace Stream {
class Connection;
class Listener;
} // namespace Stream

namespace fw {

class HTTPServerSocket : public QObject {
    Q_OBJECT
public:
    // The 500 page: the body of every answer whose routing failed.
    static const QByteArray kServerErrorPage;

    explicit HTTPServerSocket(QObject *parent = nullptr);
    HTTPServerSocket(quint16 port, QObject *parent = nullptr);
    ~HTTPServerSocket() override;

    quint16 Port = 80;
    int MaximumSocketsConnected = 10;
    HTTPClientHandler::Timing timing;
    HTTPRequestParser::Limits limits;
    HTTPClientHandler::Buffers buffers;
    // The clock under the connections' deadlines (not owned); set before Listen.
    HTTPClock *clock = &HTTPClock::system();
    QStringList IndexFiles;

    // Starts listening on 127.0.0.1 and ::1 at Port. False, with a level-3 line, when neither
    // address could be taken.
    bool Listen();
    // The port actually listened on (Port, or the one the system chose for Port 0).
    [[nodiscard]] quint16 listeningPort() const;

    // Open connections.
    [[nodiscard]] int SocketCount() const;
    // The open connection at index (0 to SocketCount() - 1, oldest first); nullptr outside.
    [[nodiscard]] HTTPClientHandler *Socket(int index) const;
    // Registers a handler (not owned; must outlive its registration) under the path.
    void AddURL(const QString &path, HTTPRequestHandler *handler);
    // Registers a file, or a folder and everything in it (symbolic links are skipped).
    void AddURL(const QString &path, const QString &fileOrFolder);
    void RemoveURL(const QString &path);
    // Routes one request: a registered file's bytes (200), a handler's answer, the 404 page the
    // context starts with, or the 500 page when anything fails.
    void ForwardContext(const QByteArray &path, HTTPRequestContext &context);

private:
    struct Target {
        HTTPRequestHandler *handler = nullptr;
        QString file; // a file or folder path when handler is null
    };
    void accept(std::unique_ptr<Stream::Connection> connection);
    // Closes one connection to make room for a new one (see the file comment). False only when
    // there is none to close.
    [[nodiscard]] bool makeRoom();

    QList<Stream::Listener *> mServers;
    QList<QPointer<HTTPClientHandler>> mSocketPool;
    QHash<QString, Target> mURLs; // keys lower-cased
};

} // namespace fw
