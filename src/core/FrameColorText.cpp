#include "core/FrameColorText.h"

namespace FrameColorText {

QString prefText(quint32 rgb)
{
    return QStringLiteral("&h") +
           QStringLiteral("%1").arg(rgb & 0xFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> parse(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    quint64 value = 0;
    if (t.startsWith(QStringLiteral("&h"), Qt::CaseInsensitive))
        value = t.mid(2).toULongLong(&ok, 16);
    else
        value = t.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<quint32>(value) & 0xFFFFFFu;
}

} // namespace FrameColorText
