#include "update/CurlTrace.h"

#include "core/AddressRedaction.h"

#include <QList>
#include <array>

namespace CurlTrace {

namespace {
// The headers whose values are secrets: credentials and session cookies.
const std::array<QByteArray, 4> &secretNames()
{
    static const std::array<QByteArray, 4> names = {"authorization", "proxy-authorization", "cookie",
                                                    "set-cookie"};
    return names;
}

// libcurl's text lines name each header of an HTTP/2 or HTTP/3 request it sends, in brackets:
// "h2h3 [authorization: Basic dTpw]" (libcurl 7), "[HTTP/2] [1] [authorization: Basic dTpw]" and
// "[HTTP/3] [0] [cookie: id=1]" (libcurl 8), the name lower-case there but matched in any case.
// A secret header's value is redacted to the line's last "]", so a "]" inside it is covered
// too; without one (and for a name at the start of a line or after a blank, "Cookie: id=1") to
// the end of the line.
QByteArray redactHeaderForms(const QByteArray &line)
{
    const QByteArray lower = line.toLower();
    for (const QByteArray &name : secretNames()) {
        for (qsizetype at = lower.indexOf(name + ':'); at >= 0; at = lower.indexOf(name + ':', at + 1)) {
            const char before = at > 0 ? lower.at(at - 1) : ' ';
            // "authorization:" inside "proxy-authorization:" is matched under its own name.
            if (before != '[' && before != ' ' && before != '\t')
                continue;
            const qsizetype start = at + name.size() + 1;
            qsizetype end = before == '[' ? line.lastIndexOf(']') : -1;
            if (end < start)
                end = line.size();
            return line.left(start) + " [redacted]" + line.mid(end);
        }
    }
    return line;
}
} // namespace

QByteArray redactHeaderLine(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return line;
    const QByteArray name = line.left(colon).trimmed().toLower();
    for (const QByteArray &secret : secretNames()) {
        if (name == secret)
            return line.left(colon + 1) + " [redacted]";
    }
    return line;
}

QByteArray redactTextLine(const QByteArray &line)
{
    // libcurl names the user it authenticates as: "Proxy auth using Basic with user 'alice'",
    // "Server auth using Digest with user 'bob'". The name runs to the line's last quote, so a
    // quote inside it is covered too; without a closing quote the rest of the line goes.
    static const QByteArray withUser = " with user '";
    const qsizetype at = line.indexOf(withUser);
    if (at < 0)
        return redactHeaderForms(line);
    const qsizetype start = at + withUser.size();
    qsizetype end = line.lastIndexOf('\'');
    if (end < start)
        end = line.size();
    return line.left(start) + "[redacted]" + line.mid(end);
}

void append(QByteArray &trace, Kind kind, const QByteArray &data, qsizetype maxBytes)
{
    const char *prefix = kind == Kind::Text ? "* " : kind == Kind::HeaderIn ? "< " : "> ";
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // The piece after the last "\n" is empty when the data ended with one.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        line = AddressRedaction::redactUserInfo(kind == Kind::Text ? redactTextLine(line)
                                                                   : redactHeaderLine(line));
        const QByteArray entry = prefix + line + '\n';
        if (trace.size() + entry.size() > maxBytes)
            return;
        trace += entry;
    }
}

} // namespace CurlTrace
