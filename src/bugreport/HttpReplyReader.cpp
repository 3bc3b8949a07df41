#include "bugreport/HttpReplyReader.h"

#include <QList>
#include <algorithm>

namespace {
constexpr QByteArrayView kBlankLine = "\r\n\r\n";
// A chunk-size or trailer line: a few hex digits and perhaps an extension.
constexpr qsizetype kMaxLineBytes = 1024;

bool headerIs(QByteArrayView line, QByteArrayView name)
{
    return line.size() > name.size() && line.at(name.size()) == ':' &&
           QByteArrayView(line.first(name.size())).compare(name, Qt::CaseInsensitive) == 0;
}

QByteArrayView headerValue(QByteArrayView line)
{
    return line.sliced(line.indexOf(':') + 1).trimmed();
}
} // namespace

HttpReplyReader::State HttpReplyReader::take(QByteArrayView bytes)
{
    if (mState == State::Head)
        takeHead(bytes);
    else if (mState == State::Body)
        takeBody(bytes);
    return mState;
}

HttpReplyReader::State HttpReplyReader::closed()
{
    if (mState == State::Body && mFraming == Framing::ToClose)
        mState = State::Whole;
    else if (mState == State::Head || mState == State::Body)
        refuse(QStringLiteral("the connection closed before the reply was whole"));
    return mState;
}

void HttpReplyReader::takeHead(QByteArrayView bytes)
{
    // The blank line may straddle two reads: look from three bytes before the new ones.
    const qsizetype before = mHead.size();
    const qsizetype from = std::max<qsizetype>(0, before - 3);
    mHead += bytes.first(std::min(bytes.size(), kMaxHeadBytes + 1 - before));
    const qsizetype end = mHead.indexOf(kBlankLine, from);
    if (end < 0 || end + kBlankLine.size() > kMaxHeadBytes) {
        if (mHead.size() > kMaxHeadBytes)
            refuse(QStringLiteral("its headers are longer than %1 bytes").arg(kMaxHeadBytes));
        return;
    }
    const QByteArray head = mHead.left(end);
    mHead.clear();
    startBody(head);
    // What this read holds past the blank line is the body's.
    if (mState == State::Body)
        takeBody(bytes.sliced(end + kBlankLine.size() - before));
}

void HttpReplyReader::startBody(QByteArrayView head)
{
    const QList<QByteArrayView> lines = [&head] {
        QList<QByteArrayView> list;
        for (qsizetype at = 0; at <= head.size();) {
            qsizetype end = head.indexOf("\r\n", at);
            if (end < 0)
                end = head.size();
            list.append(head.sliced(at, end - at));
            at = end + 2;
        }
        return list;
    }();
    // "HTTP/1.1 200 OK": a version, a three-digit code, a reason that may be empty.
    const QByteArrayView statusLine = lines.first();
    bool number = false;
    mStatus = statusLine.size() >= 12 && statusLine.startsWith("HTTP/1.") && statusLine.at(8) == ' '
                  ? statusLine.sliced(9, 3).toInt(&number)
                  : 0;
    if (!number || mStatus < 100) {
        refuse(QStringLiteral("it is no HTTP reply"));
        return;
    }
    mFraming = Framing::ToClose;
    for (const QByteArrayView line : lines.sliced(1)) {
        mHeaders += line;
        mHeaders += "\r\n";
        if (headerIs(line, "transfer-encoding") && headerValue(line).contains("chunked")) {
            mFraming = Framing::Chunked;
        } else if (headerIs(line, "content-length") && mFraming != Framing::Chunked) {
            bool ok = false;
            mLeft = headerValue(line).toLongLong(&ok);
            if (!ok || mLeft < 0) {
                refuse(QStringLiteral("its Content-Length is no length"));
                return;
            }
            mFraming = Framing::Length;
        }
    }
    // These carry no body whatever their headers say.
    const bool bodiless = mStatus < 200 || mStatus == 204 || mStatus == 304;
    mState = bodiless || (mFraming == Framing::Length && mLeft == 0) ? State::Whole : State::Body;
}

void HttpReplyReader::takeBody(QByteArrayView bytes)
{
    switch (mFraming) {
    case Framing::ToClose:
        appendBody(bytes);
        break;
    case Framing::Length: {
        const QByteArrayView part = bytes.first(std::min<qint64>(bytes.size(), mLeft));
        mLeft -= part.size();
        appendBody(part);
        if (mState == State::Body && mLeft == 0)
            mState = State::Whole;
        break;
    }
    case Framing::Chunked:
        takeChunked(bytes);
        break;
    }
}

void HttpReplyReader::takeChunked(QByteArrayView bytes)
{
    while (mState == State::Body && !bytes.isEmpty()) {
        switch (mChunk) {
        case Chunk::Size: {
            if (!takeLine(bytes))
                break;
            bool ok = false;
            const qsizetype extension = mLine.indexOf(';');
            mLeft = QByteArrayView(mLine)
                        .first(extension < 0 ? mLine.size() : extension)
                        .trimmed()
                        .toLongLong(&ok, 16);
            if (!ok || mLeft < 0) {
                refuse(QStringLiteral("a chunk of its body has no size"));
                break;
            }
            mChunk = mLeft == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            const QByteArrayView part = bytes.first(std::min<qint64>(bytes.size(), mLeft));
            bytes = bytes.sliced(part.size());
            mLeft -= part.size();
            appendBody(part);
            if (mLeft == 0)
                mChunk = Chunk::DataEnd;
            break;
        }
        case Chunk::DataEnd:
            // The CR LF after a chunk's data.
            if (takeLine(bytes))
                mChunk = Chunk::Size;
            break;
        case Chunk::Trailer:
            // Trailer lines are read and dropped; the blank one ends the reply.
            if (takeLine(bytes) && mLine.isEmpty())
                mState = State::Whole;
            break;
        }
    }
}

bool HttpReplyReader::takeLine(QByteArrayView &bytes)
{
    if (mLineWhole) {
        mLine.clear();
        mLineWhole = false;
    }
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype taken = end < 0 ? bytes.size() : end + 1;
    mLine += bytes.first(taken);
    bytes = bytes.sliced(taken);
    if (mLine.size() > kMaxLineBytes) {
        refuse(QStringLiteral("a line of its chunked body is longer than %1 bytes").arg(kMaxLineBytes));
        return false;
    }
    if (end < 0)
        return false;
    mLine.chop(mLine.endsWith("\r\n") ? 2 : 1);
    mLineWhole = true;
    return true;
}

void HttpReplyReader::appendBody(QByteArrayView bytes)
{
    const qsizetype room = mMaxBody - mBody.size();
    mBody += bytes.first(std::min(bytes.size(), room));
    if (bytes.size() > room) {
        mCut = true;
        mState = State::Whole;
    }
}

void HttpReplyReader::refuse(const QString &why)
{
    mState = State::Refused;
    mRefusal = why;
}
