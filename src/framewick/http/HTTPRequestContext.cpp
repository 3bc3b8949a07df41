/*
 * Turns a request's header block and variable text into tables keyed by lower-cased names, and
 * gathers the answer beside them. HTTPRequestParser::next calls LoadRequestParameters on a fresh
 * context, then LoadVariables if the request line matched, and stores the body in Entity. Loading
 * also looks up the session that the cookie names; Session makes a new one only when that lookup
 * gave none.
 */
#include "framewick/http/HTTPRequestContext.h"

namespace fw {

const QByteArray HTTPRequestContext::kNotFoundPage = QByteArrayLiteral(
    "<html><head><title>404: File Not Found</title></head><body><h2>404: File Not Found</h2><p>The "
    "requested URL could not be found. Please check your request and try again.</p><hr "
    "/><p><em>Powered by: Quillwork HTTP Server 0.1</em></p></body></html>");

namespace {

// The whole-number part of a decimal text ("12.7" is 12); 0 when it holds no number.
qint64 wholeNumber(const QByteArray &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+'))
        negative = text.at(i++) == '-';
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        // Up to this bound one more digit, even a 9, still fits in qint64; past it the remaining
        // digits are ignored and the value so far is returned.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break; // no session identifier is that long
        value = value * 10 + (text.at(i) - '0');
    }
    return negative ? -value : value;
}

} // namespace

HTTPRequestContext::HTTPRequestContext() = default;

void HTTPRequestContext::Print(const QByteArray &text)
{
    // Only the body changes here: StatusCode keeps its initial 404 until something sets it.
    if (mUnused) {
        mUnused = false;
        Buffer.clear();
    }
    Buffer += text;
}

void HTTPRequestContext::SetCookie(const QByteArray &name, const QByteArray &value,
                                   const std::optional<QDateTime> &expires, const QByteArray &path,
                                   const QByteArray &domain, bool secure)
{
    QByteArray cookie = name + '=' + value;
    if (domain != ".")
        cookie += "; domain=" + domain;
    if (path != "/")
        cookie += "; path=" + path;
    if (expires)
        cookie += "; expires=" + HTTPServer::CookieDate(*expires);
    if (secure)
        cookie += "; secure";
    setHeader("Set-Cookie", cookie);
}

std::shared_ptr<HTTPSession> HTTPRequestContext::Session()
{
    // Set by an earlier call or by LoadRequestParameters; in the latter case no cookie is sent
    // again.
    if (mPSession)
        return mPSession;
    mPSession = HTTPServer::CreateSession();
    // Takes the response's one Set-Cookie entry: a cookie set earlier is replaced, and a later
    // SetCookie replaces this one.
    SetCookie("session-id", QByteArray::number(mPSession->Identifier()), std::nullopt, "/", ".", false);
    return mPSession;
}

QByteArray HTTPRequestContext::Header(const QByteArray &name) const
{
    return mRequestHeaders.value(name.toLower());
}

void HTTPRequestContext::LoadRequestParameters(const QByteArray &headerBlock)
{
    mRequestHeaders.clear();
    // The lines between CR LFs; the first is the request line.
    const QByteArrayView block(headerBlock);
    qsizetype from = block.indexOf("\r\n");
    while (from >= 0) {
        from += 2;
        const qsizetype at = block.indexOf("\r\n", from);
        // The last line has no CR LF after it, so it runs to the block's end, and from becomes -1,
        // which ends the loop.
        const QByteArrayView line = block.sliced(from, (at < 0 ? block.size() : at) - from);
        from = at;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue; // a line without a name: nothing to store
        // Skips the colon and the blank after it: in "Host: ab" the colon is at 4 and the value
        // starts at 6. For "X:" the minimum keeps the start inside the line and the value is
        // empty. A repeated name keeps its last value.
        mRequestHeaders.insert(
            line.first(colon).toByteArray().toLower(),
            HTTPServer::URLDecode(line.sliced(std::min(colon + 2, line.size())).toByteArray()));
    }

    mCookies.clear();
    const QByteArray cookieHeader = Header(QByteArrayLiteral("cookie"));
    if (!cookieHeader.isEmpty()) {
        qsizetype start = 0;
        for (;;) {
            const qsizetype at = cookieHeader.indexOf("; ", start);
            // The last cookie has no separator after it; a length of -1 takes all that is left.
            const QByteArray part = cookieHeader.mid(start, at < 0 ? -1 : at - start);
            const qsizetype eq = part.indexOf('=');
            if (eq >= 0)
                mCookies.insert(part.left(eq).toLower(), HTTPServer::URLDecode(part.mid(eq + 1)));
            if (at < 0)
                break;
            start = at + 2;
        }
    }
    // Needs mCookies filled above; without the cookie the identifier looked up is 0.
    mPSession = HTTPServer::FindSession(wholeNumber(Cookie(QByteArrayLiteral("session-id"))));
}

QByteArray HTTPRequestContext::Cookie(const QByteArray &name) const
{
    return mCookies.value(name.toLower());
}

QByteArray HTTPRequestContext::Variable(const QByteArray &name) const
{
    return mVariables.value(name.toLower());
}

void HTTPRequestContext::LoadVariables(const QByteArray &query)
{
    mVariables.clear();
    if (query.isEmpty())
        return;
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue; // a pair without a value names nothing
        const QByteArray key = pair.left(eq).toLower();
        // Decoded only after the split, so a separator that decoding yields stays inside the
        // value.
        const QByteArray value = HTTPServer::URLDecode(pair.mid(eq + 1));
        // "a=1&A=2" ends as "1,2" under "a".
        auto found = mVariables.find(key);
        if (found != mVariables.end())
            found.value() += ',' + value;
        else
            mVariables.insert(key, value);
    }
}

void HTTPRequestContext::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &entry : mHeaders) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and its first spelling; only the value changes.
            entry.second = value;
            return;
        }
    }
    mHeaders.append({name, value});
}

QByteArray HTTPRequestContext::header(const QByteArray &name) const
{
    for (const auto &entry : mHeaders) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

} // namespace fw
