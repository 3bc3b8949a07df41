#include "framewick/http/HTTPRequestParser.h"

#include <QRegularExpression>

namespace fw {

namespace {

bool digitsOnly(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

bool HTTPRequestParser::matchRequestLine(const QByteArray &headerBlock, QByteArray &method, QByteArray &path,
                                         QByteArray &query)
{
    // "^" and "$" match at every line start and end, and a line ends at CR, LF or CR LF; the
    // final CR means the request line must be followed by a line end inside the block.
    static const QRegularExpression pattern(
        QStringLiteral("(*ANYCRLF)^([^\\s\\r\\n]+) ([^\\?\\r\\n]+)(\\?([^\\r\\n]+))? ([^\\r\\n]+)$\\r"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(headerBlock));
    if (!m.hasMatch())
        return false;
    method = m.captured(1).toLatin1();
    path = m.captured(2).toLatin1();
    query = m.captured(4).toLatin1();
    return true;
}

HTTPRequestParser::Result HTTPRequestParser::next()
{
    Result result;
    const qsizetype end = mBuffer.indexOf("\r\n\r\n", std::max<qsizetype>(0, mScanFrom - 3));
    // Bytes that begin with the empty line are never taken or answered, so they are held like a
    // header block still waiting for its end, and bounded alike: a header block of the limit and
    // the first three bytes of its empty line.
    if (end <= 0) {
        if (end < 0)
            mScanFrom = mBuffer.size();
        if (mBuffer.size() > mLimits.maxHeaderBlock + 3) {
            result.kind = Kind::Reject;
            result.rejectStatus = 431;
        }
        return result;
    }
    if (end > mLimits.maxHeaderBlock) {
        result.kind = Kind::Reject;
        result.rejectStatus = 431;
        return result;
    }
    const QByteArray headerBlock = mBuffer.left(end);
    auto context = std::make_unique<HTTPRequestContext>();
    context->LoadRequestParameters(headerBlock);

    qsizetype bodyLength = 0;
    const QByteArray contentLength = context->Header("Content-Length");
    if (!contentLength.isEmpty()) {
        if (!digitsOnly(contentLength) || contentLength.size() > 12) {
            result.kind = Kind::Reject;
            result.rejectStatus = contentLength.size() > 12 && digitsOnly(contentLength) ? 413 : 400;
            return result;
        }
        bodyLength = contentLength.toLongLong();
        if (bodyLength > mLimits.maxBody) {
            result.kind = Kind::Reject;
            result.rejectStatus = 413;
            return result;
        }
    }
    const qsizetype total = end + 4 + bodyLength;
    if (mBuffer.size() < total) {
        mScanFrom = end; // the empty line is found again at once
        return result;
    }
    const QByteArray body = mBuffer.mid(end + 4, bodyLength);
    mBuffer.remove(0, total);
    mScanFrom = 0;

    result.kind = Kind::Request;
    result.matched = matchRequestLine(headerBlock, result.method, result.path, result.query);
    if (result.matched) {
        QByteArray query = result.query;
        if (result.method.compare("POST", Qt::CaseInsensitive) == 0)
            query = query.isEmpty() ? body : query + '&' + body;
        context->LoadVariables(query);
    }
    context->Entity = body;
    result.context = std::move(context);
    return result;
}

} // namespace fw
