#include "framewick/http/HTTPClientHandler.h"

#include "framewick/http/HTTPServerSocket.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

HTTPClientHandler::HTTPClientHandler(QTcpSocket *socket, HTTPServerSocket &parent, Timing timing,
                                     HTTPRequestParser::Limits limits)
    : mUid(QRandomGenerator::global()->bounded(100, 1000000)), mParent(parent), mSocket(socket),
      mParser(limits), mTiming(timing)
{
    socket->setParent(this);
    mHeaderDeadline = new QTimer(this);
    mHeaderDeadline->setSingleShot(true);
    mHeaderDeadline->setInterval(mTiming.headerDeadlineMs);
    connect(mHeaderDeadline, &QTimer::timeout, this, &HTTPClientHandler::closeNow);
    mIdle = new QTimer(this);
    mIdle->setSingleShot(true);
    mIdle->setInterval(mTiming.idleMs);
    connect(mIdle, &QTimer::timeout, this, &HTTPClientHandler::closeNow);
    connect(socket, &QTcpSocket::readyRead, this, &HTTPClientHandler::Event_DataAvailable);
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

void HTTPClientHandler::Event_DataAvailable()
{
    if (mClosing || !mSocket)
        return;
    mParser.append(mSocket->readAll());
    touch();
    for (;;) {
        HTTPRequestParser::Result request = mParser.next();
        if (request.kind == HTTPRequestParser::Kind::NeedMore)
            break;
        if (request.kind == HTTPRequestParser::Kind::Reject) {
            reject(request.rejectStatus);
            return;
        }
        serve(request);
        if (mClosing)
            return;
    }
    // A request begun and not complete must complete within the deadline from its first byte.
    if (mParser.pending() == 0)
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
