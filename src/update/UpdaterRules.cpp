/*
 * Turns feed addresses, file names, proxy settings and transfer results into the strings and
 * numbers the engine uses. Nothing is kept between calls; the two proxy functions write only to
 * the socket they are given. ReadWindowsProxy picks the entries that count and passes them to
 * ApplyProxyEntry, which reads the port through LeadingNumber.
 */
#include "update/UpdaterRules.h"

#include "update/HTTPSocket.h"

#include <QCoreApplication>
#include <QStringConverter>
#include <QStringList>
#include <limits>

namespace UpdaterEngine {

QString RegistryKeyName(const QString &url)
{
    QString key = url;
    key.replace(u'/', u'-');
    key.remove(u':');
    return key;
}

QString HostOfURL(const QString &url)
{
    const qsizetype slashes = url.indexOf(QLatin1String("//"));
    if (slashes < 0)
        return {};
    const qsizetype start = slashes + 2;
    const qsizetype end = url.indexOf(u'/', start);
    return end < 0 ? url.mid(start) : url.mid(start, end - start);
}

QString LookupName(const QString &feedHost)
{
    QString host = feedHost;
    // The last "@" counts, so "a@b@host" still gives "host".
    const qsizetype at = host.lastIndexOf(u'@');
    if (at >= 0)
        host = host.mid(at + 1);
    // Brackets come before the colon search because an IPv6 address has colons of its own:
    // "[::1]:8080" gives "::1".
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        return close < 0 ? host.mid(1) : host.mid(1, close - 1);
    }
    const qsizetype colon = host.indexOf(u':');
    return colon < 0 ? host : host.left(colon);
}

QString AppNameFromExecutable(const QString &fileName)
{
    QString name = fileName;
    for (const char *suffix : {".exe", ".app", ".debug"}) {
        const QLatin1String s(suffix);
        const qsizetype at = name.indexOf(s, 0, Qt::CaseInsensitive);
        if (at >= 0)
            name.remove(at, s.size());
    }
    return name;
}

qint64 LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        // The test runs before the multiplication, so nothing overflows; once value is kMax, each
        // further digit keeps it there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

void ApplyProxyEntry(HTTPSocket &socket, const QString &entry)
{
    const qsizetype colon = entry.indexOf(u':');
    const QString host = colon < 0 ? entry : entry.left(colon);
    // 0 stands for no port: it fails the range test below, and the socket keeps the port it has.
    qint64 port = 0;
    if (colon >= 0) {
        const qsizetype second = entry.indexOf(u':', colon + 1);
        const QString field = second < 0 ? entry.mid(colon + 1) : entry.mid(colon + 1, second - colon - 1);
        port = LeadingNumber(field);
    }
    if (!host.isEmpty())
        socket.HTTPProxyAddress = host;
    // LeadingNumber saturates at 64 bits, so the upper bound is what keeps the cast to int exact.
    if (port >= 1 && port <= std::numeric_limits<int>::max())
        socket.HTTPProxyPort = static_cast<int>(port);
}

void ReadWindowsProxy(HTTPSocket &socket, bool usingProxy, const QString &proxyText)
{
    if (!usingProxy || proxyText.isEmpty())
        return;
    if (!proxyText.contains(u' ')) {
        ApplyProxyEntry(socket, proxyText);
        return;
    }
    // Doubled blanks give empty parts, which have no "=" and are skipped. "http=a:80 https=b:81"
    // sets host a and port 80.
    for (const QString &part : proxyText.split(u' ')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        if (part.left(eq).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
            ApplyProxyEntry(socket, part.mid(eq + 1));
    }
}

QByteArray TransferLogText(const QByteArray &debugData)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(debugData);
    // Decoding happens when the result becomes a QString above, so hasError can only be asked
    // here. One bad sequence sends the whole text to Latin-1, where every byte has a character.
    if (decoder.hasError())
        text = QString::fromLatin1(debugData);
    // The pairs go first; otherwise each CR LF would end up as two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text.toUtf8();
}

QString ReplaceFirst(QString text, const QString &placeholder, const QString &value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}

QString kNetworkError()
{
    return QCoreApplication::translate("UpdateWindow", "Download failed with a network error.");
}

std::optional<QString> NetworkFailureText(int r, long s)
{
    QString reason;
    switch (r) {
    case 5:
        reason = QStringLiteral("Failed to find IP for proxy server.");
        break;
    case 6:
        reason = QStringLiteral("Failed to find IP for update server.");
        break;
    case 7:
        reason = QStringLiteral("Failed to connect to server.");
        break;
    case 27:
        reason = QStringLiteral("Out of memory.");
        break;
    // Leaves before the status is looked at, so an abort stays silent whatever s holds.
    case 42: // aborted from our side: closed or cancelled
        return std::nullopt;
    default:
        break;
    }
    // A status listed here overrides the reason chosen from r: r 7 with s 503 reads "Service
    // Unavailable." When neither matches, the reason stays empty and the message ends after the
    // numbers.
    if (s == 404)
        reason = QStringLiteral("File not found on server.");
    else if (s == 500)
        reason = QStringLiteral("Internal Server Error.");
    else if (s == 503)
        reason = QStringLiteral("Service Unavailable.");
    return kNetworkError() + QStringLiteral("\n\nResult: ") + QString::number(r) +
           QStringLiteral(" Response: ") + QString::number(s) + u'\n' + reason;
}

} // namespace UpdaterEngine
