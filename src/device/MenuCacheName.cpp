#include "device/MenuCacheName.h"

#include "core/VorloCore.h"

#include <QDir>
#include <QFileInfo>

namespace MenuCacheName {

namespace {

bool isPlain(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '.' || c == '_' || c == '+' || c == '-';
}

void appendEncoded(QString &out, const QString &character)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = character.toUtf8();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += QLatin1Char('%');
        out += QLatin1Char(hex[b >> 4]);
        out += QLatin1Char(hex[b & 0x0F]);
    }
}

} // namespace

QString encodeComponent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto c = static_cast<char32_t>(codes[i]);
        // A leading dot would make a hidden file (or "." / ".." with an empty rest).
        if (isPlain(c) && !(i == 0 && c == '.'))
            out += QString::fromUcs4(&c, 1);
        else
            appendEncoded(out, QString::fromUcs4(&c, 1));
    }
    return out;
}

QString fileName(const QString &modelNumber, const QString &swVersion, const QString &hwVersion)
{
    return encodeComponent(modelNumber) + QLatin1Char('_') + encodeComponent(swVersion) + QLatin1Char('_') +
           encodeComponent(hwVersion) + QStringLiteral(".cached.json");
}

QString filePath(const QString &cacheFolder, const QString &modelNumber, const QString &swVersion,
                 const QString &hwVersion)
{
    if (cacheFolder.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(QDir(cacheFolder).absolutePath());
    const QString name = fileName(modelNumber, swVersion, hwVersion);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != folder || QFileInfo(path).fileName() != name) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Menu cache name refused, not inside the cache folder: ") + name);
        return {};
    }
    return path;
}

} // namespace MenuCacheName
