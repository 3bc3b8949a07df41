#pragma once
// One request to the HTTP control server and the response being composed for it: the request's
// headers, cookies and variables, and the status, headers and body to send back.

#include "framewick/http/HTTPServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <memory>
#include <optional>

namespace fw {

class HTTPRequestContext {
public:
    // The body of an answer nothing has written: 245 bytes.
    static const QByteArray kNotFoundPage;

    HTTPRequestContext();

    // Appends to the body; the first call empties the body first (the 404 page or anything put
    // there directly).
    void Print(const QByteArray &text);
    // Stores the cookie text under "Set-Cookie" (a later call replaces it). domain "." and path
    // "/" stand for no attribute; no expiry when expires is empty.
    void SetCookie(const QByteArray &name, const QByteArray &value, const std::optional<QDateTime> &expires,
                   const QByteArray &path, const QByteArray &domain, bool secure);
    // The request's session, made (with its cookie) on first use.
    std::shared_ptr<HTTPSession> Session();
    // The decoded request header of that name (any case); "" when absent.
    [[nodiscard]] QByteArray Header(const QByteArray &name) const;
    // Reads the header block (request line and header lines, CR LF between, no final empty
    // line): headers, cookies and the session named by the "session-id" cookie.
    void LoadRequestParameters(const QByteArray &headerBlock);
    // The decoded cookie of that name; "" when absent.
    [[nodiscard]] QByteArray Cookie(const QByteArray &name) const;
    // The variable of that name (any case); "" when absent or given empty.
    [[nodiscard]] QByteArray Variable(const QByteArray &name) const;
    // Reads "name=value&…" pairs; a repeated name collects its values joined with ",".
    void LoadVariables(const QByteArray &query);

    // Response headers in the order first stored; names compared without regard to case.
    void setHeader(const QByteArray &name, const QByteArray &value);
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] const QList<QPair<QByteArray, QByteArray>> &headers() const { return mHeaders; }

    QByteArray Buffer = kNotFoundPage;
    qint64 StatusCode = 404;
    QByteArray Entity;

private:
    QList<QPair<QByteArray, QByteArray>> mHeaders;
    QHash<QByteArray, QByteArray> mRequestHeaders; // keys lower-cased
    std::shared_ptr<HTTPSession> mPSession;
    QHash<QByteArray, QByteArray> mCookies;   // keys lower-cased
    QHash<QByteArray, QByteArray> mVariables; // keys lower-cased
    bool mUnused = true;
};

} // namespace fw
