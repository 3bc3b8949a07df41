/*
 * Draws rounded button faces and fits captions to a width. forSize looks in its cache first; on a
 * miss it draws the normal and pressed pictures at two pixel ratios and keeps the icon for the
 * next button of that size. fittingFont works apart from this and just measures text.
 */
#include "widgets/blocks/ButtonFace.h"

#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap drawFace(QSize size, qreal ratio, bool pressed)
{
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1-pixel border on whole pixels at ratio 1 and keeps it
    // inside the picture.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pressed ? QColor(0xC4, 0xC4, 0xC4) : QColor(0xFA, 0xFA, 0xFA));
    g.setColorAt(1, pressed ? QColor(0xB0, 0xB0, 0xB0) : QColor(0xDE, 0xDE, 0xDE));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 1));
    p.drawRoundedRect(r, 3, 3);
    return pm;
}

} // namespace

namespace ButtonFace {

QIcon forSize(QSize size)
{
    // GUI thread only, like every widget that asks.
    static QHash<quint64, QIcon> faces;
    // Width in the upper 32 bits, height in the lower, so 80 x 22 and 22 x 80 get separate
    // entries.
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    auto it = faces.find(key);
    if (it != faces.end())
        return *it;
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(drawFace(size, ratio, false), QIcon::Normal);
        icon.addPixmap(drawFace(size, ratio, true), QIcon::Active);
    }
    faces.insert(key, icon);
    return icon;
}

QFont fittingFont(QFont font, const QString &caption, int width)
{
    // Sizes are pixel sizes (the design's sizes); a font that still carries a point size steps
    // down in points.
    const bool pixels = font.pixelSize() > 0;
    auto size = [&] { return pixels ? font.pixelSize() : font.pointSize(); };
    // Measures again after each step down. At 7 it stops even if the caption is still too wide; a
    // font already at 7 or below comes back unchanged.
    while (size() > 7 && QFontMetrics(font).horizontalAdvance(caption) > width) {
        if (pixels)
            font.setPixelSize(size() - 1);
        else
            font.setPointSize(size() - 1);
    }
    return font;
}

} // namespace ButtonFace
