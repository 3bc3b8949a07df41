/*
 * Reads one HTTP/1.x reply piece by piece, with read boundaries falling anywhere. take() gathers
 * the head up to the blank line, settles from its headers how the body is delimited, and then
 * feeds the body through that framing; closed() tells it that the connection has ended. State
 * moves from Head to Body to Whole, or to Refused with a reason, and bytes arriving after either
 * end state are ignored. mLeft counts the bytes still due, of the whole body or of the current
 * chunk.
 */
#include "bugreport/HttpReplyReader.h"

#include <QList>
#include <algorithm>

namespace {
constexpr QByteArrayView kBlankLine = "\r\n\r\n";
// A chunk-size or trailer line: a few hex digits and perhaps an extension.
constexpr qsizetype kMaxLineBytes = 1024;

bool headerIs(QByteArrayView line, QByteArrayView name)
{
    // The size test comes first because at() needs a valid index. The colon must follow the name
    // directly, so "Content-Length-X: 5" does not pass for content-length.
    return line.size() > name.size() && line.at(name.size()) == ':' &&
           QByteArrayView(line.first(name.size())).compare(name, Qt::CaseInsensitive) == 0;
}

QByteArrayView headerValue(QByteArrayView line)
{
    // Expects a line with a colon, which headerIs() has checked before either call.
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
    // A body with neither a length nor chunks has no other end mark than the close. With the other
    // framings a close at this point means that bytes are missing.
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
    // Takes at most one byte beyond the limit: enough to tell an overlong head from one that just
    // fits, without storing a huge read.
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
    QList<QByteArrayView> lines;
    for (qsizetype at = 0; at <= head.size();) {
        // The last line has no CR LF of its own, so it runs to the end of the head; the step of 2
        // then moves past the end and stops the loop.
        const qsizetype found = head.indexOf("\r\n", at);
        const qsizetype end = found < 0 ? head.size() : found;
        lines.append(head.sliced(at, end - at));
        at = end + 2;
    }
    if (!readStatusLine(lines.first()))
        return;
    mFraming = Framing::ToClose;
    for (const QByteArrayView line : lines.sliced(1)) {
        mHeaders += line;
        mHeaders += "\r\n";
        if (!readFraming(line))
            return;
    }
    // These carry no body whatever their headers say.
    const bool bodiless = mStatus < 200 || mStatus == 204 || mStatus == 304;
    // A length of 0 must finish here, as no further bytes need come to trigger takeBody().
    mState = bodiless || (mFraming == Framing::Length && mLeft == 0) ? State::Whole : State::Body;
}

bool HttpReplyReader::readStatusLine(QByteArrayView line)
{
    // "HTTP/1.1 200 OK": a version, a three-digit code, a reason that may be empty.
    bool number = false;
    // Positions 0 to 7 hold the version, 8 the space and 9 to 11 the code, hence at least 12
    // bytes; "HTTP/1.1 200" without a reason just passes.
    if (line.size() >= 12 && line.startsWith("HTTP/1.") && line.at(8) == ' ')
        mStatus = line.sliced(9, 3).toInt(&number);
    if (number && mStatus >= 100)
        return true;
    mStatus = 0;
    refuse(QStringLiteral("it is no HTTP reply"));
    return false;
}

bool HttpReplyReader::readFraming(QByteArrayView line)
{
    // Chunked wins over Content-Length in either order: it overwrites a length seen earlier, and
    // once it is set the branch below is skipped.
    if (headerIs(line, "transfer-encoding") && headerValue(line).contains("chunked")) {
        mFraming = Framing::Chunked;
    } else if (headerIs(line, "content-length") && mFraming != Framing::Chunked) {
        bool ok = false;
        mLeft = headerValue(line).toLongLong(&ok);
        if (!ok || mLeft < 0) {
            refuse(QStringLiteral("its Content-Length is no length"));
            return false;
        }
        mFraming = Framing::Length;
    }
    return true;
}

void HttpReplyReader::takeBody(QByteArrayView bytes)
{
    switch (mFraming) {
    case Framing::ToClose:
        appendBody(bytes);
        break;
    case Framing::Length: {
        // Bytes past the announced length are dropped: with 10 due, reads of 6 and 7 bytes give 6
        // and 4, and the last 3 are ignored.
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
    // Each pass uses up at least one byte, since Chunk::Data is entered just with a size above 0,
    // so the loop ends. It also stops when the reply is whole, cut or refused, leaving the rest
    // unread.
    while (mState == State::Body && !bytes.isEmpty())
        takeChunkPart(bytes);
}

void HttpReplyReader::takeChunkPart(QByteArrayView &bytes)
{
    switch (mChunk) {
    case Chunk::Size:
        if (takeLine(bytes))
            startChunk();
        break;
    case Chunk::Data:
        takeChunkData(bytes);
        break;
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

void HttpReplyReader::takeChunkData(QByteArrayView &bytes)
{
    // A chunk may span reads: for size 1A, 26 bytes, a read of 20 leaves mLeft at 6 for the next.
    const QByteArrayView part = bytes.first(std::min<qint64>(bytes.size(), mLeft));
    bytes = bytes.sliced(part.size());
    mLeft -= part.size();
    appendBody(part);
    if (mLeft == 0)
        mChunk = Chunk::DataEnd;
}

void HttpReplyReader::startChunk()
{
    // "1A" or "1a;name=value": the size in hexadecimal, perhaps an extension.
    const qsizetype extension = mLine.indexOf(';');
    bool ok = false;
    mLeft =
        QByteArrayView(mLine).first(extension < 0 ? mLine.size() : extension).trimmed().toLongLong(&ok, 16);
    // An empty size line fails the conversion too, so it is refused and not taken as the closing
    // zero.
    if (!ok || mLeft < 0) {
        refuse(QStringLiteral("a chunk of its body has no size"));
        return;
    }
    // Size 0 marks the last chunk; what follows is trailer lines and not data.
    mChunk = mLeft == 0 ? Chunk::Trailer : Chunk::Data;
}

bool HttpReplyReader::takeLine(QByteArrayView &bytes)
{
    // The finished line is cleared on the next call and not at once, because startChunk() and the
    // trailer test read mLine after this returns.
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
    // The partial line stays in mLine and the next read continues it.
    if (end < 0)
        return false;
    // A line ended by a lone LF is accepted as well as one ended by CR LF.
    mLine.chop(mLine.endsWith("\r\n") ? 2 : 1);
    mLineWhole = true;
    return true;
}

void HttpReplyReader::appendBody(QByteArrayView bytes)
{
    // Never negative, as the body is not let grow past mMaxBody. A body that fills the room
    // exactly is not marked as cut; one more byte ends the reply as Whole with mCut set, and not
    // as Refused.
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
