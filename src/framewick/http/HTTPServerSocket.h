#pragma once
// The listening side of the HTTP control server: accepts connections on the loopback addresses
// only (IPv4 and IPv6), at most MaximumSocketsConnected at once, keeps the URL table of files
// and request handlers, and routes each request.
//
// A full server makes room for a new connection by closing one. A connection taken less than
// Timing::firstRequestMs ago whose first request is not yet whole is spared: a local client sends
// its request within that time of connecting, in one write or several, and its bytes may still be
// on their way when it is taken. Of the others it closes one that is closing anyway, else the one
// idle longest among those with nothing in hand (no request begun, no answer unsent), else the
// oldest of those in the middle of a request, else the oldest of those whose answers wait for the
// client to take them. The connection closed hands the system every answer already written for
// it first, so a client that reads loses nothing.
//
// When every connection is spared, the oldest of them that has sent nothing at all although it
// was taken Timing::firstByteMs ago or more gives way: a local client's first bytes follow its
// connection sooner than that, so one still silent holds a place for nothing, and a stream of
// silent connections cannot keep a client that sends its request as it connects out. A spared
// connection that has sent a byte stays. When there is no such one either, the newcomer waits in
// the system's queue (the server stops taking connections) until the first of them is no longer
// spared, or has been silent for firstByteMs, or one goes, at most firstRequestMs. So a client
// that sends its first bytes within firstByteMs and the rest of its request within
// firstRequestMs of connecting is taken within firstRequestMs whatever ten others do, one
// connection each (each of theirs it waits for is spared only once), and then it is never closed
// before its request is whole and answered.
// Each connection's own deadlines bound how long it may take to send a request and to take its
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
#include <deque>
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
    // The largest registered file served: a larger one is answered with the 500 page, as one
    // that cannot be read is.
    qint64 maxFileBytes = 16 * 1024 * 1024;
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
    // context starts with, or the 500 page when anything fails (a registered file that cannot be
    // read, a folder, a file over maxFileBytes, anything but a regular file).
    void ForwardContext(const QByteArray &path, HTTPRequestContext &context);

private:
    struct Target {
        HTTPRequestHandler *handler = nullptr;
        QString file; // a file or folder path when handler is null
    };
    // A connection accepted by a listener: taken now, or waiting for room.
    void accept(std::unique_ptr<Stream::Connection> connection);
    // Takes waiting connections while there is room or room can be made; while one still waits,
    // the listeners stop and a retry is due when the first spared connection stops being spared.
    void admitWaiting();
    void scheduleAdmit();
    void take(std::unique_ptr<Stream::Connection> connection);
    // Closes one connection to make room for a new one (see the file comment). False when every
    // connection is spared.
    [[nodiscard]] bool makeRoom();

    QList<Stream::Listener *> mServers;
    QList<QPointer<HTTPClientHandler>> mSocketPool;
    // Accepted while the server was full and every connection spared: at most one per listener,
    // since the listeners stop taking connections as soon as one waits.
    std::deque<std::unique_ptr<Stream::Connection>> mWaiting;
    std::unique_ptr<TimerEngine> mRetry;
    bool mAdmitQueued = false;
    QHash<QString, Target> mURLs; // keys lower-cased
};

} // namespace fw
