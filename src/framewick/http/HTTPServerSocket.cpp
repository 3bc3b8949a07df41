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
    for (const QPointer<HTTPClientHandler> &handler : mSocketPool) {
        if (handler)
            delete handler.data();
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
    mRetry = clock->createTimer();
    return true;
}

quint16 HTTPServerSocket::listeningPort() const
{
    return mServers.isEmpty() ? 0 : mServers.front()->serverPort();
}

int HTTPServerSocket::SocketCount() const
{
    int count = 0;
    for (const QPointer<HTTPClientHandler> &handler : mSocketPool)
        count += handler ? 1 : 0;
    return count;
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

bool HTTPServerSocket::makeRoom()
{
    // Asking a connection whether it is busy may serve a request or notice a close, which can
    // end connections and change the pool: the pool is walked on a copy and counted again.
    const QList<QPointer<HTTPClientHandler>> pool = mSocketPool;
    const qint64 now = clock->now();
    QPointer<HTTPClientHandler> closing;
    QPointer<HTTPClientHandler> idlest;
    QPointer<HTTPClientHandler> unfinished;
    QPointer<HTTPClientHandler> unsent;
    QPointer<HTTPClientHandler> silent;
    // The pool is in the order the connections came: the first found of a kind is the oldest.
    for (const QPointer<HTTPClientHandler> &handler : pool) {
        if (!handler)
            continue;
        // Bytes the system holds are read first: a request on its way counts from here on.
        const bool busy = handler->busy();
        if (!handler)
            continue;
        if (handler->closing()) {
            if (!closing)
                closing = handler;
            continue;
        }
        const std::optional<qint64> spared = handler->sparedUntil();
        if (spared && *spared > now) {
            const std::optional<qint64> silentFrom = handler->silentFrom();
            if (!silent && silentFrom && *silentFrom <= now)
                silent = handler;
            continue;
        }
        if (!busy) {
            if (!idlest || handler->lastActivity() < idlest->lastActivity())
                idlest = handler;
        } else if (handler->unsentBytes() > 0) {
            if (!unsent)
                unsent = handler;
        } else if (!unfinished) {
            unfinished = handler;
        }
    }
    mSocketPool.removeAll(nullptr);
    if (SocketCount() < MaximumSocketsConnected)
        return true;
    const QPointer<HTTPClientHandler> leaving = closing      ? closing
                                                : idlest     ? idlest
                                                : unfinished ? unfinished
                                                : unsent     ? unsent
                                                             : silent;
    if (!leaving)
        return false;
    if (leaving == unfinished || leaving == unsent)
        VorloCore::Log(VorloCore::kDebug, QStringLiteral("HTTP server: full, the oldest busy connection "
                                                         "is closed for a new one"));
    mSocketPool.removeAll(leaving.data());
    leaving->closeForRoom();
    return true;
}

void HTTPServerSocket::accept(std::unique_ptr<Stream::Connection> connection)
{
    if (!connection->isOpen())
        return;
    // Nothing is read until the connection is taken.
    connection->setReadNotification(false);
    mWaiting.push_back(std::move(connection));
    admitWaiting();
}

void HTTPServerSocket::admitWaiting()
{
    mAdmitQueued = false;
    while (!mWaiting.empty()) {
        mSocketPool.removeAll(nullptr);
        if (SocketCount() >= MaximumSocketsConnected && !makeRoom())
            break;
        std::unique_ptr<Stream::Connection> connection = std::move(mWaiting.front());
        mWaiting.pop_front();
        if (connection->isOpen())
            take(std::move(connection));
    }
    const bool waiting = !mWaiting.empty();
    if (waiting && !mServers.isEmpty() && mServers.front()->accepting())
        VorloCore::Log(VorloCore::kDebug, QStringLiteral("HTTP server: full, and every connection is new: "
                                                         "new connections wait"));
    for (Stream::Listener *server : std::as_const(mServers))
        server->setAccepting(!waiting);
    if (!mRetry)
        return;
    if (!waiting) {
        mRetry->stop();
        return;
    }
    // Room comes when the first spared connection stops being spared, or when a silent one
    // has been silent long enough to give way.
    std::optional<qint64> firstFreed;
    for (const QPointer<HTTPClientHandler> &handler : std::as_const(mSocketPool)) {
        if (!handler)
            continue;
        for (const std::optional<qint64> at : {handler->sparedUntil(), handler->silentFrom()}) {
            if (at && (!firstFreed || *at < *firstFreed))
                firstFreed = at;
        }
    }
    const qint64 due = firstFreed ? *firstFreed - clock->now() : timing.firstRequestMs;
    mRetry->start(static_cast<int>(std::clamp<qint64>(due, 0, timing.firstRequestMs)),
                  [this] { scheduleAdmit(); });
}

void HTTPServerSocket::scheduleAdmit()
{
    if (mWaiting.empty() || mAdmitQueued)
        return;
    // Not inside the closing connection's own call.
    mAdmitQueued = true;
    QMetaObject::invokeMethod(this, &HTTPServerSocket::admitWaiting, Qt::QueuedConnection);
}

void HTTPServerSocket::take(std::unique_ptr<Stream::Connection> connection)
{
    auto *handler = new HTTPClientHandler(std::move(connection), *this, *clock, timing, limits, buffers);
    connect(handler, &HTTPClientHandler::finished, this, [this](HTTPClientHandler *h) {
        mSocketPool.removeAll(h);
        scheduleAdmit();
    });
    mSocketPool << handler;
    // Bytes may have come with the connection.
    handler->Event_DataAvailable();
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

void HTTPServerSocket::ForwardContext(const QByteArray &path, HTTPRequestContext &context)
{
    try {
        const QString written = QString::fromLatin1(path);
        QString key;
        if (written.endsWith(QLatin1Char('/'))) {
            for (const QString &name : IndexFiles) {
                if (mURLs.contains((written + name).toLower())) {
                    key = written + name;
                    break;
                }
            }
        } else {
            key = written;
        }
        const auto found = mURLs.constFind(key.toLower());
        if (key.isEmpty() || found == mURLs.constEnd())
            return;
        const Target &target = found.value();
        if (target.handler) {
            target.handler->HandleRequest(context);
            return;
        }
        if (target.file.isEmpty())
            return;
        // Only what was registered is ever read: the request's text names a table entry, never
        // a file. It is read whole, within the bound, and never waits (a FIFO, a device).
        BoundedFile::Result read = BoundedFile::read(target.file, maxFileBytes);
        if (!read) {
            // A folder answers 500 as the table says; a file past the bound or one that is not
            // a file at all is a mistake in what was registered, and says so.
            if (read.failure == BoundedFile::Failure::TooLarge ||
                (read.failure == BoundedFile::Failure::NotRegularFile && !QFileInfo(target.file).isDir()))
                VorloCore::Log(VorloCore::kWarning,
                               QStringLiteral("HTTP server: the file registered under ") + key +
                                   QStringLiteral(" is not served: ") + read.error);
            throw std::runtime_error("registered file cannot be read");
        }
        context.Buffer = std::move(read.bytes);
        context.StatusCode = 200;
    } catch (...) {
        context.Buffer = kServerErrorPage;
        context.StatusCode = 500;
    }
}

} // namespace fw
