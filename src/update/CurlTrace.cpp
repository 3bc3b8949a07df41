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
        if (kind != Kind::Text)
            line = redactHeaderLine(line);
        const QByteArray entry = prefix + line + '\n';
        if (trace.size() + entry.size() > maxBytes)
            return;
        trace += entry;
    }
}

} // namespace CurlTrace
