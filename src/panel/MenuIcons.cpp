/*
 * Loads a JSON map of short menu names into two tables, one of proper names and one of icons, and
 * answers lookups from them without reading files again. Init finds the resources folder and hands
 * it to InitFrom, which empties the tables first, so a failed load leaves them empty and not out
 * of date. The icon folder has to be set before the map is walked, because LoadIcon reads it for
 * each entry.
 */
#include "panel/MenuIcons.h"

#include "core/BoundedFile.h"
#include "core/VorloCore.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <nlohmann/json.hpp>

namespace MenuIcons {

namespace {

QHash<QString, QString> properNames;
QHash<QString, QIcon> icons;
QString iconFolder; // "<resources>/menuIcons"; empty when it cannot be resolved

// The map is shipped with the program but still read defensively: a resources folder is only
// a folder, and a broken file must not stop start-up.
constexpr qint64 kMaxMapBytes = 1 << 20;

// Leaves out untouched on failure, so LoadIcon can use one pixmap for both of its reads.
bool readPixmap(const QString &path, QPixmap &out)
{
    if (!QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    out = QPixmap::fromImage(image);
    return true;
}

} // namespace

void Init()
{
    QString folder;
    try {
        folder = VorloCore::GetResourcesFolder();
    } catch (const std::exception &) {
        // An empty folder stands for the failure; InitFrom logs it and returns with empty tables.
        folder.clear();
    }
    InitFrom(folder);
}

void InitFrom(const QString &resourcesFolder)
{
    properNames.clear();
    icons.clear();
    iconFolder.clear();
    // A missing icon folder does not stop the load: the proper names still work, and the mapped
    // names get null icons.
    if (!resourcesFolder.isEmpty() && QFileInfo(resourcesFolder + QStringLiteral("/menuIcons")).isDir())
        iconFolder = resourcesFolder + QStringLiteral("/menuIcons");

    if (resourcesFolder.isEmpty()) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("MenuIcons.Init(): cannot read menuNameIconMap.json"));
        return;
    }
    const BoundedFile::Result read =
        BoundedFile::read(resourcesFolder + QStringLiteral("/menuNameIconMap.json"), kMaxMapBytes);
    if (read.failure == BoundedFile::Failure::TooLarge) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("MenuIcons.Init(): menuNameIconMap.json is too large"));
        return;
    }
    if (read.failure == BoundedFile::Failure::NotRegularFile) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("MenuIcons.Init(): menuNameIconMap.json is not a regular file"));
        return;
    }
    if (!read) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("MenuIcons.Init(): cannot read menuNameIconMap.json"));
        return;
    }
    const QByteArray &text = read.bytes;
    // With exceptions turned off, broken JSON comes back as a discarded value, which is no array
    // and so fails the next test.
    const nlohmann::json map =
        nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!map.is_array()) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("MenuIcons.Init(): menuNameIconMap.json is no JSON array"));
        return;
    }
    for (const nlohmann::json &entry : map) {
        // An element that is no object or lacks a text member is skipped; the rest still load.
        if (!entry.is_object())
            continue;
        const auto member = [&entry](const char *key, QString &out) {
            const auto it = entry.find(key);
            // The type is tested first because get<std::string>() throws on a value of another
            // type.
            if (it == entry.end() || !it->is_string())
                return false;
            out = QString::fromStdString(it->get<std::string>());
            return true;
        };
        QString shortName, proper, image;
        if (!member("short", shortName) || !member("proper", proper) || !member("image", image)) {
            VorloCore::Log(VorloCore::kWarning,
                           QStringLiteral("MenuIcons.Init(): skipped an incomplete map entry"));
            continue;
        }
        // A short name listed twice keeps its last entry in both tables.
        properNames.insert(shortName, proper);
        // A null icon is stored too, so GetIcon finds the name and draws no placeholder for it.
        icons.insert(shortName, LoadIcon(image));
    }
}

QString GetProperName(const QString &shortName)
{
    return properNames.value(shortName, shortName);
}

QIcon GetIcon(const QString &shortName)
{
    // Searching with an iterator tells a stored null icon from a name that is absent, which
    // value() alone would not.
    const auto it = icons.constFind(shortName);
    if (it != icons.constEnd())
        return it.value();
    return QIcon(DrawPlaceholder(shortName));
}

QIcon LoadIcon(const QString &imageName)
{
    if (iconFolder.isEmpty())
        return {};
    // The base name comes from the map; it must name a file in the icon folder, not a path.
    if (imageName.isEmpty() || imageName.contains(QLatin1Char('/')) ||
        imageName.contains(QLatin1Char('\\')) || imageName.startsWith(QLatin1Char('.')))
        return {};
    QIcon icon;
    QPixmap pixmap;
    if (readPixmap(iconFolder + QLatin1Char('/') + imageName + QStringLiteral(".png"), pixmap))
        icon.addPixmap(pixmap);
    // Both sizes go into one icon, so QIcon can use the 88-pixel picture where a 44-pixel icon is
    // drawn at twice the density. Either file may be missing.
    if (readPixmap(iconFolder + QLatin1Char('/') + imageName + QStringLiteral("_88px.png"), pixmap))
        icon.addPixmap(pixmap);
    return icon;
}

QPixmap DrawPlaceholder(const QString &shortName)
{
    QPixmap picture(44, 44);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9F9F9F));
    // Corner arcs 8 wide and 8 high: radius 4.
    p.drawRoundedRect(QRectF(0, 0, 44, 44), 4, 4);

    if (!shortName.isEmpty()) {
        // The first character, a surrogate pair kept whole.
        const int length = (shortName.size() > 1 && shortName.at(0).isHighSurrogate()) ? 2 : 1;
        const QString letter = shortName.left(length);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // The size is in pixels, not points, so the letter keeps its proportion to the 44-pixel
        // square whatever the screen resolution.
        font.setPixelSize(36);
        font.setBold(true);
        font.setItalic(false);
        p.setFont(font);
        // The pen was switched off for the square, and text is drawn with the pen.
        p.setPen(QColor(0x2B2B2B));
        // The width is cut to whole pixels before centring: an advance of 25.7 counts as 25, and
        // the letter starts at 22 - 12.5 = 9.5.
        const int w = static_cast<int>(std::trunc(QFontMetricsF(font).horizontalAdvance(letter)));
        p.drawText(QPointF(22.0 - w / 2.0, 35.0), letter);
    }
    return picture;
}

} // namespace MenuIcons
