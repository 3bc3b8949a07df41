#include "framewick/http/HTTPClientHandler.h"

#include "framewick/http/HTTPServerSocket.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace fw {

HTTPClientHandler::HTTPClientHandler(QTcpSocket *socket, HTTPServerSocket &parent, Timing timing,
                                     HTTPRequestParser::Limits limits, Buffers buffers)
    : mUid(QRandomGenerator::global()->bounded(100, 1000000)), mParent(parent), mSocket(socket),
      mParser(limits), mTiming(timing), mBuffers(buffers)
{
    socket->setParent(this);
    // Without a bound the socket would go on taking everything the system holds for it while
    // the handler waits for its answers to drain; with it, the client's sending stalls.
    socket->setReadBufferSize(mBuffers.readAhead);
    mHeaderDeadline = new QTimer(this);
    mHeaderDeadline->setSingleShot(true);
    mHeaderDeadline->setInterval(mTiming.headerDeadlineMs);
    connect(mHeaderDeadline, &QTimer::timeout, this, &HTTPClientHandler::closeNow);
    mIdle = new QTimer(this);
    mIdle->setSingleShot(true);
    mIdle->setInterval(mTiming.idleMs);
    connect(mIdle, &QTimer::timeout, this, &HTTPClientHandler::closeNow);
    connect(socket, &QTcpSocket::readyRead, this, &HTTPClientHandler::Event_DataAvailable);
    connect(socket, &QTcpSocket::bytesWritten, this, &HTTPClientHandler::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &HTTPClientHandler::closeNow);
    touch();
}

HTTPClientHandler::~HTTPClientHandler() = default;

void HTTPClientHandler::touch()
{
    mLastActivity.start();
    mIdle->start();
}

void HTTPClientHandler::closeNow()
{
    if (mClosing)
        return;
    mClosing = true;
    mHeaderDeadline->stop();
    mIdle->stop();
    if (mSocket) {
        disconnect(mSocket, nullptr, this, nullptr);
        mSocket->abort();
    }
    finish();
}

void HTTPClientHandler::write(const QByteArray &bytes)
{
    if (mSocket)
        mSocket->write(bytes);
}

qint64 HTTPClientHandler::unsentBytes() const
{
    return mSocket ? mSocket->bytesToWrite() : 0;
}

bool HTTPClientHandler::holdsAnything() const
{
    return mParser.pending() > 0 || unsentBytes() > 0 || (mSocket && mSocket->bytesAvailable() > 0);
}

bool HTTPClientHandler::busy()
{
    if (mClosing || !mSocket)
        return true;
    if (holdsAnything())
        return true;
    // Bytes that reached the system and have not been announced yet; a readyRead for them is
    // handled here and now.
    (void)mSocket->waitForReadyRead(0);
    return mClosing || !mSocket || holdsAnything();
}

void HTTPClientHandler::onBytesWritten()
{
    if (mClosing)
        return;
    touch();
    if (mPaused && unsentBytes() <= mBuffers.maxUnsent)
        Event_DataAvailable();
}

void HTTPClientHandler::Event_DataAvailable()
{
    if (mClosing || !mSocket)
        return;
    for (;;) {
        // Requests already received wait too: each is answered only once the client takes its
        // earlier answers.
        mPaused = unsentBytes() > mBuffers.maxUnsent;
        if (mPaused)
            break;
        HTTPRequestParser::Result request = mParser.next();
        if (request.kind == HTTPRequestParser::Kind::Reject) {
            reject(request.rejectStatus);
            return;
        }
        if (request.kind == HTTPRequestParser::Kind::Request) {
            serve(request);
            if (mClosing)
                return;
            continue;
        }
        const QByteArray more = mSocket->readAll();
        if (more.isEmpty())
            break;
        mParser.append(more);
        touch();
    }
    // A request begun and not complete must complete within the deadline from its first byte;
    // one that waits for the client to take its answers is not late.
    if (mPaused || mParser.pending() == 0)
        mHeaderDeadline->stop();
    else if (!mHeaderDeadline->isActive())
        mHeaderDeadline->start();
}

void HTTPClientHandler::serve(HTTPRequestParser::Result &request)
{
    mHeaderDeadline->stop();
    HTTPRequestContext &context = *request.context;
    if (!request.matched) {
        // No request line to route: answered, and the connection stays usable.
        write("HTTP/1.1 400 N/A" + HTTPServer::CRLF() + "Content-Length: 0" + HTTPServer::CRLF() +
              HTTPServer::CRLF());
        return;
    }
    mParent.ForwardContext(request.path, context);
    context.setHeader("Content-Length", QByteArray::number(context.Buffer.size()));
    QByteArray response = "HTTP/1.1 " + QByteArray::number(context.StatusCode) + " N/A" + HTTPServer::CRLF();
    for (const auto &[name, value] : context.headers())
        response += name + ": " + HTTPServer::URLEncode(value) + HTTPServer::CRLF();
    response += HTTPServer::CRLF();
    response += context.Buffer;
    write(response);
    touch();
}

void HTTPClientHandler::reject(int status)
{
    write("HTTP/1.1 " + QByteArray::number(status) + " N/A" + HTTPServer::CRLF() + "Content-Length: 0" +
          HTTPServer::CRLF() + HTTPServer::CRLF());
    // Nothing more is read; the answer goes out, then the connection closes (within a second).
    mClosing = true;
    mHeaderDeadline->stop();
    mIdle->stop();
    if (!mSocket) {
        finish();
        return;
    }
    disconnect(mSocket, nullptr, this, nullptr);
    connect(mSocket, &QTcpSocket::disconnected, this, &HTTPClientHandler::finish);
    mSocket->disconnectFromHost();
    if (mSocket->state() == QAbstractSocket::UnconnectedState) {
        finish();
        return;
    }
    QTimer::singleShot(1000, this, [this] {
        if (mSocket)
            mSocket->abort();
        finish();
    });
}

void HTTPClientHandler::finish()
{
    if (mFinished)
        return;
    mFinished = true;
    emit finished(this);
    deleteLater();
}

} // namespace fw
