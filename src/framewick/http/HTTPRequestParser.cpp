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

// The blanks of \s other than the line ends, which never occur inside a line.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The last space in data's [from, to), or -1.
qsizetype lastSpace(const char *data, qsizetype from, qsizetype to)
{
    for (qsizetype k = to - 1; k >= from; --k) {
        if (data[k] == ' ')
            return k;
    }
    return -1;
}

// Where a request line's target, [rest, end) of data up to the version, divides: the first "?"
// (end when none), the path's end and the query's end (-1 when the line has no such part).
struct TargetEnds {
    qsizetype mark = -1;
    qsizetype pathEnd = -1;
    qsizetype queryEnd = -1;
};

TargetEnds targetEnds(const char *data, qsizetype rest, qsizetype end)
{
    TargetEnds t;
    t.mark = rest;
    while (t.mark < end && data[t.mark] != '?')
        ++t.mark;
    if (t.mark == end) {
        if (end - rest >= 3)
            t.pathEnd = lastSpace(data, rest + 1, end - 1);
        return t;
    }
    // A query of one byte or more, a space, a version of one byte or more.
    const qsizetype afterQuery = lastSpace(data, t.mark + 2, end - 1);
    if (t.mark > rest && afterQuery >= 0) {
        t.pathEnd = t.mark;
        t.queryEnd = afterQuery;
    } else if (t.mark > rest + 1) {
        // The path ends at a space before the "?", the "?" is part of the version.
        t.pathEnd = lastSpace(data, rest + 1, t.mark);
    }
    return t;
}

// Reads the line [start, end) of data, which ended with CR; false when it has not the form.
bool matchLine(const char *data, qsizetype start, qsizetype end, QByteArray &method, QByteArray &path,
               QByteArray &query)
{
    qsizetype space = start;
    while (space < end && !blank(data[space]))
        ++space;
    if (space == start || space == end || data[space] != ' ')
        return false;
    const qsizetype rest = space + 1;
    const TargetEnds t = targetEnds(data, rest, end);
    if (t.pathEnd < 0)
        return false;
    method = QByteArray(data + start, space - start);
    path = QByteArray(data + rest, t.pathEnd - rest);
    query = t.queryEnd >= 0 ? QByteArray(data + t.mark + 1, t.queryEnd - t.mark - 1) : QByteArray();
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
    // A line starts at 0 and after every CR and every LF (between the two of a CR LF as well,
    // where the line is empty and cannot match).
    for (qsizetype start = 0; start < size;) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        if (end < size && data[end] == '\r' && matchLine(data, start, end, method, path, query))
            return true;
        start = end + 1;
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
