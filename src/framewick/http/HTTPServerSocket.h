#pragma once
// The listening side of the HTTP control server: accepts connections on the loopback addresses
// only (IPv4 and IPv6), answers at most MaximumSocketsConnected of them at once, keeps the URL
// table of files and request handlers, and routes each request.
//
// Places and waiting: only a connection holding one of the MaximumSocketsConnected places is
// answered. A connection taken while a place is free holds one from the start; the others wait,
// at most MaximumSocketsWaiting of them (as many as the system's own queue holds), and are read
// all the same, within each connection's bounds, so that the server sees what each one holds. It
// ranks connections by that alone (HTTPClientHandler::Standing), never by age or silence, which
// a client chooses: a connection holding a whole request gets a place before any connection
// holding part of one or nothing.
//
// Who gives way, by standing, the lowest first (among equals the one that took its place, or came
// to wait, first), and how:
//
//   standing        a place, for a waiting connection      the waiting room, for a newcomer
//                   that holds a whole request              when it is full
//   --------------  -------------------------------------  ---------------------------------
//   Closing         closed at once                          closed
//   Unfinished      waits again, keeping its connection     closed
//                   and what it has sent: answered once a
//                   request of it is whole and it holds a
//                   place again
//   AnswersWaiting  closed, its answers handed to the       as for a place (a connection writes
//                   system first (a client that reads       answers only while it holds one)
//                   gets them)
//   Answerable      never gives way                         never gives way
//
// So a new connection is taken at once, and the system's queue never fills, unless every waiting
// connection holds a whole request; and a waiting connection waits through as many newcomers as
// the room holds, whatever it sends. A place that comes free goes to a waiting connection with a
// whole request, else to the one waiting longest. Each connection's own deadlines bound how long
// it may take to send a request and to take its answers.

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
    // Connections taken beyond the places, read but not answered until one holds a place.
    int MaximumSocketsWaiting = 50;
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

    // Connections holding a place.
    [[nodiscard]] int SocketCount() const;
    // The connection at index of those holding a place (0 to SocketCount() - 1, in the order they
    // took it); nullptr outside.
    [[nodiscard]] HTTPClientHandler *Socket(int index) const;
    // Open connections that hold no place.
    [[nodiscard]] int waitingCount() const;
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
    using Pool = QList<QPointer<HTTPClientHandler>>;
    // The table's key that a path as written names: the path itself, or under a folder's path the
    // first of IndexFiles registered there; empty when none is.
    [[nodiscard]] QString keyFor(const QString &written) const;
    // Answers with the file registered under key, read whole within maxFileBytes; throws when it
    // cannot be read.
    void serveFile(const QString &key, const QString &file, HTTPRequestContext &context) const;
    // A connection accepted by a listener: it takes a free place, or waits.
    void accept(std::unique_ptr<Stream::Connection> connection);
    // Gives places to waiting connections: first to those holding a whole request, making room
    // for them, then any free place to those waiting longest; then takes new connections while
    // the waiting room has a seat or one can be freed.
    void admitWaiting();
    void scheduleAdmit();
    void forget(HTTPClientHandler *handler);
    // Frees room in the pool (the places, for a waiting connection holding a whole request, or
    // the waiting room, for a newcomer) when it holds most: the first to give way there does, as
    // the file comment says. False when none gives way.
    [[nodiscard]] bool makeRoom(Pool &pool, int most);
    // The connection of the pool that gives way first, when its standing is below Answerable
    // (see the file comment), with that standing; no connection when none gives way.
    struct GivingWay {
        HTTPClientHandler *handler = nullptr;
        HTTPClientHandler::Standing standing = HTTPClientHandler::Standing::Answerable;
    };
    [[nodiscard]] GivingWay firstToGiveWay(const Pool &pool);
    void updateAccepting();

    QList<Stream::Listener *> mServers;
    Pool mSocketPool;  // holding a place, in the order they took it
    Pool mWaitingRoom; // without a place, in the order they came to wait
    bool mAdmitQueued = false;
    QHash<QString, Target> mURLs; // keys lower-cased
};

} // namespace fw
