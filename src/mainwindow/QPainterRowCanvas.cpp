#include "mainwindow/QPainterRowCanvas.h"

#include "core/DesignFont.h"
#include "mainwindow/Pictures.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

QPainterRowCanvas::QPainterRowCanvas(QPainter &painter) : p(painter)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

void QPainterRowCanvas::setColor(QRgb rgb)
{
    color = QColor::fromRgb(rgb);
}

void QPainterRowCanvas::setPenWidth(int pixels)
{
    penWidth = pixels;
}

void QPainterRowCanvas::setFont(const QString &name, int points, bool bold, bool italic)
{
    // "System" stands for the platform's general user-interface face.
    font = name == QStringLiteral("System") ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                            : QFont(name);
    // The row's baselines, 13 pixels apart in a 52-pixel row, were laid out for sizes counted
    // in pixels; a point at this screen's resolution would be a third larger and overlap.
    DesignFont::setSize(font, points);
    font.setBold(bold);
    font.setItalic(italic);
}

void QPainterRowCanvas::applyOutline()
{
    QPen pen(color);
    pen.setWidth(penWidth);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void QPainterRowCanvas::fillRect(int x, int y, int width, int height)
{
    p.fillRect(QRect(x, y, width, height), color);
}

void QPainterRowCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    applyOutline();
    // A one-pixel line sits on the pixel column, not between two.
    const qreal half = penWidth % 2 ? 0.5 : 0.0;
    p.drawLine(QPointF(x1 + half, y1), QPointF(x2 + half, y2));
}

void QPainterRowCanvas::drawOval(int x, int y, int width, int height)
{
    applyOutline();
    p.drawEllipse(QRectF(x + 0.5, y + 0.5, width - 1, height - 1));
}

void QPainterRowCanvas::fillOval(int x, int y, int width, int height)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(x, y, width, height));
}

void QPainterRowCanvas::drawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight)
{
    applyOutline();
    p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, width - 1, height - 1), cornerWidth / 2.0, cornerHeight / 2.0);
}

void QPainterRowCanvas::fillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(x, y, width, height), cornerWidth / 2.0, cornerHeight / 2.0);
}

void QPainterRowCanvas::drawText(const QString &text, int x, int baseline, int maxWidth, bool shorten)
{
    p.setFont(font);
    p.setPen(color);
    QString shown = text;
    if (maxWidth > 0 && shorten)
        shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, maxWidth);
    p.drawText(QPointF(x, baseline), shown);
}

void QPainterRowCanvas::drawPicture(const QString &picture, int x, int y)
{
    const QPixmap pixmap = Pictures::forRatio(picture, p.device() ? p.device()->devicePixelRatioF() : 1.0);
    if (!pixmap.isNull())
        p.drawPixmap(x, y, pixmap);
}

double QPainterRowCanvas::textWidth(const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}
