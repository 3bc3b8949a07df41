#include "device/MenuCacheName.h"

#include "core/VorloCore.h"
#include "platform/files/ReplaceWhole.h"

#include <QCryptographicHash>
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

// A file name may hold 255 bytes, and the whole-file writer first writes to the name plus its
// temporary suffix; a name that fits with that is kept as it is, so existing caches still match.
constexpr qsizetype kLongestKeptName = 255 - ReplaceWhole::kTemporarySuffixBytes;
// A shortened name leaves room for the writer's temporary name and for ".bad" when the file is
// set aside: 240 = 12 (".cached.json") + 17 ("-" + hash) + 2 ("_") + 3 x 69.
constexpr qsizetype kLongestPart = 69;
constexpr qsizetype kHashDigits = 16;

const QString kSuffix = QStringLiteral(".cached.json");

// The encoded text cut to kLongestPart, never through a "%XX" escape.
QString cutPart(const QString &encoded)
{
    if (encoded.size() <= kLongestPart)
        return encoded;
    qsizetype end = kLongestPart;
    const qsizetype percent = encoded.lastIndexOf(u'%', end - 1);
    if (percent >= 0 && percent + 3 > end)
        end = percent;
    return encoded.left(end);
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
    const QString model = encodeComponent(modelNumber);
    const QString sw = encodeComponent(swVersion);
    const QString hw = encodeComponent(hwVersion);
    const QString whole = model + QLatin1Char('_') + sw + QLatin1Char('_') + hw;
    if (whole.size() + kSuffix.size() <= kLongestKeptName)
        return whole + kSuffix;
    // Too long for a file name: each long part is cut, and a hash of the whole uncut name keeps
    // units that differ only past the cut apart, so each still finds its own cache.
    const QByteArray hash = QCryptographicHash::hash(whole.toUtf8(), QCryptographicHash::Sha256).toHex();
    return cutPart(model) + QLatin1Char('_') + cutPart(sw) + QLatin1Char('_') + cutPart(hw) +
           QLatin1Char('-') + QString::fromLatin1(hash.left(kHashDigits)) + kSuffix;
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
