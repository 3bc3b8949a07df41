#pragma once
// The HTTP control server's text helpers and its registry of server-side sessions. Texts are
// byte strings (the server handles requests as single-byte text).

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

namespace fw {

// One server-side session: an identifier from 100 to 999999 and named values (names compared
// without regard to case). Sessions never expire.
class HTTPSession {
public:
    HTTPSession();
    [[nodiscard]] qint64 Identifier() const { return mUid; }
    // The value stored under name; the empty text when none is stored.
    [[nodiscard]] QVariant Value(const QByteArray &name) const;
    void setValue(const QByteArray &name, const QVariant &value);

private:
    qint64 mUid = 0;
    QHash<QByteArray, QVariant> mData; // keys lower-cased
};

namespace HTTPServer {

// Carriage return and line feed.
[[nodiscard]] QByteArray CRLF();
// The decimal text of n padded on the left with "0" to width characters (never cut).
[[nodiscard]] QByteArray ZeroPad(qint64 n, qint64 width);
// "Fri, 07-Mar-2025 09:05:03 GMT": the date's own fields, no time-zone conversion.
[[nodiscard]] QByteArray CookieDate(const QDateTime &date);
// The text read as Mac OS Roman, converted to UTF-8, then every byte outside + to ?, A to Z and
// a to z written as %XX (upper-case hexadecimal).
[[nodiscard]] QByteArray URLEncode(const QByteArray &text);
// "+" as a blank, "%XX" as that byte (malformed escapes: the hexadecimal digits at their start,
// else 0); every other byte unchanged. Never fails.
[[nodiscard]] QByteArray URLDecode(const QByteArray &text);

// A new session, appended to the registry (which keeps it for the rest of the run).
std::shared_ptr<HTTPSession> CreateSession();
// The first session of the registry with that identifier; nullptr when none has it.
[[nodiscard]] std::shared_ptr<HTTPSession> FindSession(qint64 id);

} // namespace HTTPServer

} // namespace fw
