#include "framewick/http/HTTPServerSocket.h"

#include "core/VorloCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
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
        auto *server = new QTcpServer(this);
        if (!server->listen(address, port)) {
            VorloCore::Log(VorloCore::kWarning, QStringLiteral("HTTP server: cannot listen on ") +
                                                    address.toString() + QLatin1Char(':') +
                                                    QString::number(port) + QStringLiteral(": ") +
                                                    server->errorString());
            delete server;
            continue;
        }
        port = server->serverPort(); // both addresses on the same port, also when chosen
        connect(server, &QTcpServer::newConnection, this, [this, server] { acceptPending(server); });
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
    QPointer<HTTPClientHandler> idlest;
    for (const QPointer<HTTPClientHandler> &handler : pool) {
        if (!handler || handler->busy())
            continue;
        if (!idlest || handler->idleFor() > idlest->idleFor())
            idlest = handler;
    }
    mSocketPool.removeAll(nullptr);
    if (SocketCount() < MaximumSocketsConnected)
        return true;
    if (!idlest)
        return false;
    mSocketPool.removeAll(idlest.data());
    idlest->closeNow();
    return true;
}

void HTTPServerSocket::acceptPending(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        mSocketPool.removeAll(nullptr);
        if (SocketCount() >= MaximumSocketsConnected && !makeRoom()) {
            VorloCore::Log(VorloCore::kDebug,
                           QStringLiteral("HTTP server: every connection is busy, a new one is closed"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *handler = new HTTPClientHandler(socket, *this, timing, limits, buffers);
        connect(handler, &HTTPClientHandler::finished, this,
                [this](HTTPClientHandler *h) { mSocketPool.removeAll(h); });
        mSocketPool << handler;
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0)
            handler->Event_DataAvailable();
    }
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
        // a file.
        QFile file(target.file);
        if (QFileInfo(target.file).isDir() || !file.open(QIODevice::ReadOnly))
            throw std::runtime_error("registered file cannot be read");
        context.Buffer = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error("registered file cannot be read");
        context.StatusCode = 200;
    } catch (...) {
        context.Buffer = kServerErrorPage;
        context.StatusCode = 500;
    }
}

} // namespace fw
