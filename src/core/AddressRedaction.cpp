#include "core/AddressRedaction.h"

#include <QStringView>

namespace AddressRedaction {

QString redactUserInfo(const QString &text)
{
    static const QString scheme = QStringLiteral("://");
    static const QString authorityEnd = QStringLiteral("/?#'\"<> \t\r\n");
    static const QString redacted = QStringLiteral("[redacted]");
    qsizetype from = text.indexOf(scheme);
    if (from < 0)
        return text;
    QString out = text;
    for (qsizetype at = from; (at = out.indexOf(scheme, from)) >= 0;) {
        const qsizetype start = at + scheme.size();
        qsizetype end = start;
        while (end < out.size() && !authorityEnd.contains(out.at(end)))
            ++end;
        const qsizetype atSign = QStringView(out).left(end).lastIndexOf(QLatin1Char('@'));
        if (atSign >= start) {
            out.replace(start, atSign - start, redacted);
            end = start + redacted.size() + (end - atSign);
        }
        from = end;
    }
    return out;
}

QByteArray redactUserInfo(const QByteArray &text)
{
    // Latin-1 maps every byte to one character and back, so bytes outside ASCII (UTF-8 or not)
    // come out as they went in.
    if (!text.contains("://"))
        return text;
    return redactUserInfo(QString::fromLatin1(text)).toLatin1();
}

} // namespace AddressRedaction
