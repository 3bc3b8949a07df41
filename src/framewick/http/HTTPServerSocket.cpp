#include "framewick/http/HTTPServerSocket.h"

#include "core/BoundedFile.h"
#include "core/VorloCore.h"
#include "platform/stream/StreamConnection.h"
#include "platform/stream/StreamListener.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace fw {

const QByteArray HTTPServerSocket::kServerErrorPage = QByteArrayLiteral(
    "<html><head><title>500: Internal Server Error</title></head><body><h2>500: Internal Server "
    "Error</h2><p>The requested URL encountered an unhandled exception can cannot continue. Please "
    "contact the site's administrator.</p><hr /><p><em>Powered by: Quillwork HTTP Server "
    "0.1</em></p></body></html>");

HTTPServerSocket::HTTPServerSocket(QObject *parent) : QObject(parent)
{
    IndexFiles << QStringLiteral("index.html");
}

HTTPServerSocket::HTTPServerSocket(quint16 port, QObject *parent) : HTTPServerSocket(parent)
{
    Port = port;
}

HTTPServerSocket::~HTTPServerSocket()
{
    for (const Pool *pool : {&mSocketPool, &mWaitingRoom}) {
        for (const QPointer<HTTPClientHandler> &handler : *pool) {
            if (handler)
                delete handler.data();
        }
    }
}

bool HTTPServerSocket::Listen()
{
    quint16 port = Port;
    for (const QHostAddress &address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        auto *server = new Stream::Listener(
            [this](std::unique_ptr<Stream::Connection> connection) { accept(std::move(connection)); }, this);
        if (!server->listen(address, port)) {
            VorloCore::Log(VorloCore::kWarning, QStringLiteral("HTTP server: cannot listen on ") +
                                                    address.toString() + QLatin1Char(':') +
                                                    QString::number(port) + QStringLiteral(": ") +
                                                    server->errorString());
            delete server;
            continue;
        }
        port = server->serverPort(); // both addresses on the same port, also when chosen
        mServers << server;
    }
    if (mServers.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("HTTP server: not listening."));
        return false;
    }
    return true;
}

quint16 HTTPServerSocket::listeningPort() const
{
    return mServers.isEmpty() ? 0 : mServers.front()->serverPort();
}

int HTTPServerSocket::SocketCount() const
{
    return static_cast<int>(std::count_if(mSocketPool.begin(), mSocketPool.end(),
                                          [](const QPointer<HTTPClientHandler> &h) { return !h.isNull(); }));
}

HTTPClientHandler *HTTPServerSocket::Socket(int index) const
{
    int at = 0;
    for (const QPointer<HTTPClientHandler> &handler : mSocketPool) {
        if (!handler)
            continue;
        if (at++ == index)
            return handler;
    }
    return nullptr;
}

int HTTPServerSocket::waitingCount() const
{
    return static_cast<int>(std::count_if(mWaitingRoom.begin(), mWaitingRoom.end(),
                                          [](const QPointer<HTTPClientHandler> &h) { return !h.isNull(); }));
}

HTTPServerSocket::GivingWay HTTPServerSocket::firstToGiveWay(const Pool &pool)
{
    // Reading may serve a request or notice a close, which can end connections and change the
    // pools: the pool is walked on a copy.
    const Pool copy = pool;
    for (;;) {
        QPointer<HTTPClientHandler> first;
        HTTPClientHandler::Standing standing = HTTPClientHandler::Standing::Answerable;
        for (const QPointer<HTTPClientHandler> &handler : copy) {
            if (handler && handler->standing() < standing) {
                first = handler;
                standing = handler->standing();
            }
        }
        if (!first)
            return {};
        // A request on its way counts: what reached the system is read before the connection is
        // chosen, and when that changes what it holds, the choice is made again.
        first->Event_DataAvailable();
        if (first && first->standing() == standing)
            return {first, standing};
    }
}

bool HTTPServerSocket::makeRoom(Pool &pool, int most)
{
    const auto full = [&pool, most] {
        pool.removeAll(nullptr);
        return pool.size() >= most;
    };
    if (!full())
        return true;
    const auto [leaving, standing] = firstToGiveWay(pool);
    if (!full())
        return true; // what was read ended a connection
    if (!leaving)
        return false;
    pool.removeAll(leaving);
    if (&pool == &mSocketPool && standing == HTTPClientHandler::Standing::Unfinished) {
        leaving->takePlace();
        mWaitingRoom << leaving;
        return true;
    }
    if (standing == HTTPClientHandler::Standing::AnswersWaiting)
        VorloCore::Log(VorloCore::kDebug, QStringLiteral("HTTP server: full, the oldest busy connection "
                                                         "is closed for a new one"));
    leaving->closeForRoom();
    return true;
}

void HTTPServerSocket::accept(std::unique_ptr<Stream::Connection> connection)
{
    if (!connection->isOpen())
        return;
    const bool placed = SocketCount() < MaximumSocketsConnected;
    // When no seat can be freed (every waiting connection holds a whole request) the newcomer
    // waits one over the bound, and no further connection is taken until a seat comes free.
    if (!placed)
        (void)makeRoom(mWaitingRoom, MaximumSocketsWaiting);
    auto *handler = new HTTPClientHandler(std::move(connection), *this, *clock, timing, limits, buffers);
    connect(handler, &HTTPClientHandler::finished, this, &HTTPServerSocket::forget);
    connect(handler, &HTTPClientHandler::answerable, this, &HTTPServerSocket::scheduleAdmit);
    // Bytes may have come with the connection.
    if (placed) {
        mSocketPool << handler;
        handler->givePlace();
    } else {
        mWaitingRoom << handler;
        handler->Event_DataAvailable();
    }
    updateAccepting();
}

void HTTPServerSocket::forget(HTTPClientHandler *handler)
{
    mSocketPool.removeAll(handler);
    mWaitingRoom.removeAll(handler);
    scheduleAdmit();
}

void HTTPServerSocket::admitWaiting()
{
    mAdmitQueued = false;
    // A whole request first: each one makes its place.
    const Pool waiting = mWaitingRoom;
    for (const QPointer<HTTPClientHandler> &handler : waiting) {
        if (!handler || !mWaitingRoom.contains(handler) ||
            handler->standing() != HTTPClientHandler::Standing::Answerable)
            continue;
        mWaitingRoom.removeAll(handler.data());
        if (!handler || !makeRoom(mSocketPool, MaximumSocketsConnected)) {
            if (handler)
                mWaitingRoom.prepend(handler);
            break;
        }
        mSocketPool << handler;
        handler->givePlace();
    }
    // A free place goes to the one waiting longest, the next to give way there.
    for (;;) {
        mWaitingRoom.removeAll(nullptr);
        if (mWaitingRoom.isEmpty() || SocketCount() >= MaximumSocketsConnected)
            break;
        const QPointer<HTTPClientHandler> handler = mWaitingRoom.takeFirst();
        mSocketPool << handler;
        handler->givePlace();
    }
    updateAccepting();
}

void HTTPServerSocket::updateAccepting()
{
    const bool on = waitingCount() <= MaximumSocketsWaiting;
    if (!on && !mServers.isEmpty() && mServers.front()->accepting())
        VorloCore::Log(VorloCore::kDebug, QStringLiteral("HTTP server: full, and every waiting connection "
                                                         "holds a request: new connections wait"));
    for (Stream::Listener *server : std::as_const(mServers))
        server->setAccepting(on);
}

void HTTPServerSocket::scheduleAdmit()
{
    if (mAdmitQueued)
        return;
    // Not inside the call of the connection that asks.
    mAdmitQueued = true;
    QMetaObject::invokeMethod(this, &HTTPServerSocket::admitWaiting, Qt::QueuedConnection);
}

void HTTPServerSocket::AddURL(const QString &path, HTTPRequestHandler *handler)
{
    mURLs.insert(path.toLower(), Target{handler, {}});
}

void HTTPServerSocket::AddURL(const QString &path, const QString &fileOrFolder)
{
    mURLs.insert(path.toLower(), Target{nullptr, fileOrFolder});
    const QFileInfo info(fileOrFolder);
    if (!info.isDir() || info.isSymLink())
        return;
    // Links are skipped: the walk stays inside the folder and cannot loop.
    const QFileInfoList entries =
        QDir(fileOrFolder)
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                           QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            AddURL(path + entry.fileName() + QLatin1Char('/'), entry.filePath());
        else
            AddURL(path + entry.fileName(), entry.filePath());
    }
}

void HTTPServerSocket::RemoveURL(const QString &path)
{
    mURLs.remove(path.toLower());
}

QString HTTPServerSocket::keyFor(const QString &written) const
{
    if (!written.endsWith(QLatin1Char('/')))
        return written;
    for (const QString &name : IndexFiles) {
        if (mURLs.contains((written + name).toLower()))
            return written + name;
    }
    return {};
}

void HTTPServerSocket::serveFile(const QString &key, const QString &file, HTTPRequestContext &context) const
{
    // Only what was registered is ever read: the request's text names a table entry, never a
    // file. It is read whole, within the bound, and never waits (a FIFO, a device).
    BoundedFile::Result read = BoundedFile::read(file, maxFileBytes);
    if (!read) {
        // A folder answers 500 as the table says; a file past the bound or one that is not a
        // file at all is a mistake in what was registered, and says so.
        if (read.failure == BoundedFile::Failure::TooLarge ||
            (read.failure == BoundedFile::Failure::NotRegularFile && !QFileInfo(file).isDir()))
            VorloCore::Log(VorloCore::kWarning, QStringLiteral("HTTP server: the file registered under ") +
                                                    key + QStringLiteral(" is not served: ") + read.error);
        throw std::runtime_error("registered file cannot be read");
    }
    context.Buffer = std::move(read.bytes);
    context.StatusCode = 200;
}

void HTTPServerSocket::ForwardContext(const QByteArray &path, HTTPRequestContext &context)
{
    try {
        const QString key = keyFor(QString::fromLatin1(path));
        const auto found = mURLs.constFind(key.toLower());
        if (key.isEmpty() || found == mURLs.constEnd())
            return;
        const Target &target = found.value();
        if (target.handler)
            target.handler->HandleRequest(context);
        else if (!target.file.isEmpty())
            serveFile(key, target.file, context);
    } catch (...) {
        context.Buffer = kServerErrorPage;
        context.StatusCode = 500;
    }
}

} // namespace fw
