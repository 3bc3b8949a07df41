#include "framewick/http/HTTPRequestParser.h"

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

// The request line's form, read by hand rather than by a regular expression (the one below, in
// PCRE's multiline mode with CR, LF and CR LF as line ends), giving exactly what it gives:
//     ^([^\s\r\n]+) ([^\?\r\n]+)(\?([^\r\n]+))? ([^\r\n]+)$\r
// The first line of the block that has the form wins; a line must end with CR inside the block.
// In a line: the method is the run before the first blank (nothing of \s in it, and the run ends
// at a space); of the rest, the path runs to the first "?" when a query follows that ends at a
// space with the version after it (the last such space), else to the last space with something
// after it; the version is never empty.
bool HTTPRequestParser::matchRequestLine(const QByteArray &headerBlock, QByteArray &method, QByteArray &path,
                                         QByteArray &query)
{
    const char *const data = headerBlock.constData();
    const qsizetype size = headerBlock.size();
    // The blanks of \s other than the line ends, which never occur inside a line.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    // The last space in [from, to), or -1.
    const auto lastSpace = [data](qsizetype from, qsizetype to) {
        for (qsizetype k = to - 1; k >= from; --k) {
            if (data[k] == ' ')
                return k;
        }
        return qsizetype(-1);
    };
    // A line starts at 0 and after every CR and every LF (between the two of a CR LF as well,
    // where the line is empty and cannot match).
    for (qsizetype start = 0; start < size;) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        const qsizetype next = end + 1;
        if (end == size || data[end] != '\r') {
            start = next;
            continue;
        }
        qsizetype space = start;
        while (space < end && !blank(data[space]))
            ++space;
        if (space == start || space == end || data[space] != ' ') {
            start = next;
            continue;
        }
        const qsizetype rest = space + 1;
        qsizetype mark = rest;
        while (mark < end && data[mark] != '?')
            ++mark;
        qsizetype pathEnd = -1;
        qsizetype queryEnd = -1;
        if (mark < end) {
            // A query of one byte or more, a space, a version of one byte or more.
            const qsizetype afterQuery = lastSpace(mark + 2, end - 1);
            if (mark > rest && afterQuery >= 0) {
                pathEnd = mark;
                queryEnd = afterQuery;
            } else if (mark > rest + 1) {
                // The path ends at a space before the "?", the "?" is part of the version.
                pathEnd = lastSpace(rest + 1, mark);
            }
        } else if (end - rest >= 3) {
            pathEnd = lastSpace(rest + 1, end - 1);
        }
        if (pathEnd < 0) {
            start = next;
            continue;
        }
        method = QByteArray(data + start, space - start);
        path = QByteArray(data + rest, pathEnd - rest);
        query = queryEnd >= 0 ? QByteArray(data + mark + 1, queryEnd - mark - 1) : QByteArray();
        return true;
    }
    return false;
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
    const QByteArray contentLength = context->Header(QByteArrayLiteral("content-length"));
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
