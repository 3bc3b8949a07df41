#include "update/CurlTrace.h"

#include <QList>
#include <array>

namespace CurlTrace {

QByteArray redactHeaderLine(const QByteArray &line)
{
    static const std::array<QByteArray, 4> secretNames = {"authorization", "proxy-authorization", "cookie",
                                                          "set-cookie"};
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return line;
    const QByteArray name = line.left(colon).trimmed().toLower();
    for (const QByteArray &secret : secretNames) {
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
        return line;
    const qsizetype start = at + withUser.size();
    qsizetype end = line.lastIndexOf('\'');
    if (end < start)
        end = line.size();
    return line.left(start) + "[redacted]" + line.mid(end);
}

QByteArray redactAddresses(const QByteArray &line)
{
    // The authority of an address ends at the path, query or fragment, or where the text around
    // the address goes on (a blank, a quote, an angle bracket).
    static const QByteArray authorityEnd = "/?#'\"<> \t";
    QByteArray out = line;
    qsizetype from = 0;
    for (qsizetype scheme; (scheme = out.indexOf("://", from)) >= 0;) {
        const qsizetype start = scheme + 3;
        qsizetype end = start;
        while (end < out.size() && !authorityEnd.contains(out.at(end)))
            ++end;
        const qsizetype atSign = out.lastIndexOf('@', end - 1);
        if (atSign >= start) {
            static const QByteArray redacted = "[redacted]";
            out.replace(start, atSign - start, redacted);
            end = start + redacted.size() + (end - atSign);
        }
        from = end;
    }
    return out;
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
        line = redactAddresses(kind == Kind::Text ? redactTextLine(line) : redactHeaderLine(line));
        const QByteArray entry = prefix + line + '\n';
        if (trace.size() + entry.size() > maxBytes)
            return;
        trace += entry;
    }
}

} // namespace CurlTrace
