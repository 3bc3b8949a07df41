#include "framewick/http/HTTPClientHandler.h"

#include "core/VorloCore.h"
#include "framewick/http/HTTPServerSocket.h"
#include "platform/stream/StreamConnection.h"

#include <QRandomGenerator>

namespace fw {

HTTPClientHandler::HTTPClientHandler(std::unique_ptr<Stream::Connection> connection, HTTPServerSocket &parent,
                                     HTTPClock &clock, Timing timing, HTTPRequestParser::Limits limits,
                                     Buffers buffers)
    : mUid(QRandomGenerator::global()->bounded(100, 1000000)), mParent(parent), mClock(clock),
      mSocket(connection.release()), mParser(limits), mTiming(timing), mBuffers(buffers),
      mRequestDeadline(clock, [this] { closeNow(); }), mAnswerDeadline(clock, [this] { onAnswerLate(); }),
      mIdle(clock, [this] { closeNow(); }), mLinger(clock, [this] { closeNow(); })
{
    mSocket->setParent(this);
    connect(mSocket, &Stream::Connection::readyRead, this, &HTTPClientHandler::Event_DataAvailable);
    connect(mSocket, &Stream::Connection::bytesWritten, this, &HTTPClientHandler::onBytesWritten);
    connect(mSocket, &Stream::Connection::broken, this, &HTTPClientHandler::closeNow);
    touch();
}

HTTPClientHandler::~HTTPClientHandler() = default;

void HTTPClientHandler::touch()
{
    if (!closing())
        mIdle.set(mClock.now() + mTiming.idleMs);
}

void HTTPClientHandler::closeNow()
{
    close(false);
}

void HTTPClientHandler::closeForRoom()
{
    close(true);
}

void HTTPClientHandler::close(bool sendingQueued)
{
    if (mStage == Stage::Finished)
        return;
    mStage = Stage::Closing;
    for (Deadline *deadline : {&mRequestDeadline, &mAnswerDeadline, &mIdle, &mLinger})
        deadline->clear();
    if (mSocket) {
        disconnect(mSocket, nullptr, this, nullptr);
        if (sendingQueued)
            mSocket->closeSendingQueued();
        else
            mSocket->close();
    }
    finish();
}

void HTTPClientHandler::givePlace()
{
    if (mStage != Stage::Waiting)
        return;
    mStage = Stage::Serving;
    Event_DataAvailable();
}

void HTTPClientHandler::takePlace()
{
    if (mStage == Stage::Serving)
        mStage = Stage::Waiting;
}

void HTTPClientHandler::write(const QByteArray &bytes)
{
    if (!mSocket || bytes.isEmpty())
        return;
    mSocket->write(bytes);
    mWrittenTotal += bytes.size();
    const qint64 now = mClock.now();
    // Answers written in the same millisecond share one entry.
    if (!mWritten.empty() && mWritten.back().at == now) {
        mWritten.back().end = mWrittenTotal;
        return;
    }
    mWritten.push_back({mWrittenTotal, now});
    if (mWritten.size() == 1)
        mAnswerDeadline.set(now + mTiming.answerMs);
}

void HTTPClientHandler::onAnswerLate()
{
    VorloCore::Log(VorloCore::kDebug, QStringLiteral("HTTP server: a client left its answer untaken, "
                                                     "its connection is closed"));
    closeNow();
}

qint64 HTTPClientHandler::unsentBytes() const
{
    return mSocket ? mSocket->bytesToWrite() : 0;
}

bool HTTPClientHandler::holdsAnything() const
{
    return mNext || mParser.pending() > 0 || unsentBytes() > 0;
}

HTTPClientHandler::Standing HTTPClientHandler::standing() const
{
    if (closing() || !mSocket)
        return Standing::Closing;
    if (mNext)
        return Standing::Answerable;
    if (unsentBytes() > 0)
        return Standing::AnswersWaiting;
    return Standing::Unfinished;
}

bool HTTPClientHandler::busy()
{
    Event_DataAvailable();
    return closing() || !mSocket || holdsAnything();
}

void HTTPClientHandler::onBytesWritten(qint64 bytes)
{
    mTakenTotal += bytes;
    while (!mWritten.empty() && mWritten.front().end <= mTakenTotal)
        mWritten.pop_front();
    if (mWritten.empty())
        mAnswerDeadline.clear();
    else
        mAnswerDeadline.set(mWritten.front().at + mTiming.answerMs);
    touch();
    if (closing()) {
        onClosingProgress();
        return;
    }
    if (mPaused && unsentBytes() <= mBuffers.maxUnsent)
        Event_DataAvailable();
}

void HTTPClientHandler::Event_DataAvailable()
{
    if (!mSocket || mStage == Stage::Finished)
        return;
    if (mStage == Stage::Closing) {
        onClosingProgress();
        return;
    }
    if (takeRequests())
        waitForWhatComes();
}

bool HTTPClientHandler::takeRequests()
{
    // A read that took less than it asked for found all the system held: asking again at once
    // would find nothing (the notification tells when more comes).
    bool drained = false;
    for (;;) {
        // Requests already received wait too: each is answered only once the client takes its
        // earlier answers.
        mPaused = unsentBytes() > mBuffers.maxUnsent;
        if (mPaused)
            return true;
        switch (whatItAsks()) {
        case Asked::Answered:
            continue;
        case Asked::Held:
            return true;
        case Asked::Gone:
            return false;
        case Asked::NothingWhole:
            break;
        }
        if (drained)
            return true;
        switch (whatCame()) {
        case Came::Gone:
            return false;
        case Came::Nothing:
            return true;
        case Came::AllItHeld:
            drained = true;
            break;
        case Came::Some:
            break;
        }
    }
}

HTTPClientHandler::Asked HTTPClientHandler::whatItAsks()
{
    if (!mNext) {
        HTTPRequestParser::Result request = mParser.next();
        if (request.kind == HTTPRequestParser::Kind::NeedMore)
            return Asked::NothingWhole;
        mNext = std::move(request);
    }
    // Held, and nothing more read, until the connection holds a place.
    if (mStage != Stage::Serving)
        return Asked::Held;
    HTTPRequestParser::Result request = std::move(*mNext);
    mNext.reset();
    answer(request);
    return mStage == Stage::Serving ? Asked::Answered : Asked::Gone;
}

HTTPClientHandler::Came HTTPClientHandler::whatCame()
{
    if (mInputEnded)
        return Came::Nothing;
    const QByteArray more = mSocket->read(mBuffers.readAhead);
    if (!mSocket->isOpen()) {
        closeNow();
        return Came::Gone;
    }
    if (more.isEmpty()) {
        mInputEnded = mSocket->inputEnded();
        return Came::Nothing;
    }
    mReceived += more.size();
    mParser.append(more);
    touch();
    return more.size() < mBuffers.readAhead ? Came::AllItHeld : Came::Some;
}

void HTTPClientHandler::waitForWhatComes()
{
    mSocket->setReadNotification(!mPaused && !mNext);
    if (mNext) {
        // The request came whole in time: waiting for a place is not the client's delay.
        mRequestDeadline.clear();
        emit answerable(this);
        return;
    }
    if (mInputEnded && !mPaused) {
        // The client has sent all it will, and every whole request of it is answered: what is
        // left can never complete.
        endAfterAnswers();
        return;
    }
    // A request begun and not complete must complete within the deadline from its first byte;
    // one that waits for the client to take its answers is not late.
    if (mPaused || mParser.pending() == 0)
        mRequestDeadline.clear();
    else if (!mRequestDeadline.isSet())
        mRequestDeadline.set(mClock.now() + mTiming.requestMs);
}

void HTTPClientHandler::answer(HTTPRequestParser::Result &request)
{
    mRequestDeadline.clear();
    if (request.kind == HTTPRequestParser::Kind::Reject)
        reject(request.rejectStatus);
    else
        serve(request);
}

void HTTPClientHandler::serve(HTTPRequestParser::Result &request)
{
    HTTPRequestContext &context = *request.context;
    if (!request.matched) {
        // No request line to route: answered, and the connection stays usable.
        write("HTTP/1.1 400 N/A" + HTTPServer::CRLF() + "Content-Length: 0" + HTTPServer::CRLF() +
              HTTPServer::CRLF());
        return;
    }
    mParent.ForwardContext(request.path, context);
    context.setHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(context.Buffer.size()));
    // Put together in one buffer that holds the whole answer unless its headers are long.
    const QByteArray status = QByteArray::number(context.StatusCode);
    QByteArray response;
    response.reserve(64 + 64 * context.headers().size() + context.Buffer.size());
    response.append("HTTP/1.1 ").append(status).append(" N/A\r\n");
    for (const auto &[name, value] : context.headers())
        response.append(name).append(": ").append(HTTPServer::URLEncode(value)).append("\r\n");
    response.append("\r\n").append(context.Buffer);
    write(response);
    touch();
}

void HTTPClientHandler::reject(int status)
{
    write("HTTP/1.1 " + QByteArray::number(status) + " N/A" + HTTPServer::CRLF() + "Content-Length: 0" +
          HTTPServer::CRLF() + HTTPServer::CRLF());
    // Nothing more is parsed; the answer goes out, then the connection closes.
    endAfterAnswers();
}

void HTTPClientHandler::endAfterAnswers()
{
    mStage = Stage::Closing;
    mPaused = false;
    mNext.reset();
    mRequestDeadline.clear();
    mIdle.clear();
    mSocket->finishWriting();
    mSocket->setReadNotification(true);
    onClosingProgress();
}

void HTTPClientHandler::onClosingProgress()
{
    if (mStage == Stage::Finished)
        return;
    if (!mSocket || !mSocket->isOpen()) {
        closeNow();
        return;
    }
    // What the client still sends is dropped; its end of input is what the close waits for.
    if (!mSocket->inputEnded()) {
        mReceived += mSocket->read(mBuffers.readAhead).size();
        if (!mSocket->isOpen()) {
            closeNow();
            return;
        }
    }
    if (!mSocket->writingFinished())
        return; // answers still going out, each within the answer deadline
    if (mSocket->inputEnded()) {
        closeNow();
        return;
    }
    if (!mLinger.isSet())
        mLinger.set(mClock.now() + mTiming.lingerMs);
}

void HTTPClientHandler::finish()
{
    if (mStage == Stage::Finished)
        return;
    mStage = Stage::Finished;
    emit finished(this);
    deleteLater();
}

} // namespace fw
