/*
 * Carries out a row's drawing calls on a borrowed QPainter. Colour, pen width and font are held
 * here and applied by the calls that use them, so a setter affects later drawing and the pen
 * switched off by a fill does not carry over into the next outline. The painter's own pen, brush
 * and font are overwritten and not restored.
 */
#include "mainwindow/QPainterRowCanvas.h"

#include "core/gui/DesignFont.h"
#include "mainwindow/Pictures.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

QPainterRowCanvas::QPainterRowCanvas(QPainter &painter) : mP(painter)
{
    mP.setRenderHint(QPainter::Antialiasing, true);
    mP.setRenderHint(QPainter::TextAntialiasing, true);
}

void QPainterRowCanvas::setColor(QRgb rgb)
{
    // The alpha byte is ignored, so 0xRRGGBB with a zero top byte still draws opaque.
    mColor = QColor::fromRgb(rgb);
}

void QPainterRowCanvas::setPenWidth(int pixels)
{
    mPenWidth = pixels;
}

void QPainterRowCanvas::setFont(const QString &name, int points, bool bold, bool italic)
{
    // "System" stands for the platform's general user-interface face.
    mFont = name == QStringLiteral("System") ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                             : QFont(name);
    // The row's baselines, 13 pixels apart in a 52-pixel row, were laid out for sizes counted
    // in pixels; a point at this screen's resolution would be a third larger and overlap.
    DesignFont::setSize(mFont, points);
    mFont.setBold(bold);
    mFont.setItalic(italic);
}

void QPainterRowCanvas::applyOutline()
{
    QPen pen(mColor);
    pen.setWidth(mPenWidth);
    mP.setPen(pen);
    mP.setBrush(Qt::NoBrush);
}

void QPainterRowCanvas::fillRect(int x, int y, int width, int height)
{
    mP.fillRect(QRect(x, y, width, height), mColor);
}

void QPainterRowCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    applyOutline();
    // A one-pixel line sits on the pixel column, not between two.
    const qreal half = mPenWidth % 2 ? 0.5 : 0.0;
    mP.drawLine(QPointF(x1 + half, y1), QPointF(x2 + half, y2));
}

void QPainterRowCanvas::drawOval(int x, int y, int width, int height)
{
    applyOutline();
    // The half-pixel inset keeps a one-pixel outline inside the box: x 10 and width 20 run the
    // path from 10.5 to 29.5, so the stroke covers pixels 10 to 29.
    mP.drawEllipse(QRectF(x + 0.5, y + 0.5, width - 1, height - 1));
}

void QPainterRowCanvas::fillOval(int x, int y, int width, int height)
{
    // A pen would widen the filled shape by half its width on each side.
    mP.setPen(Qt::NoPen);
    mP.setBrush(mColor);
    mP.drawEllipse(QRectF(x, y, width, height));
}

void QPainterRowCanvas::drawRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight)
{
    applyOutline();
    // Qt wants radii, while the caller gives the full axes of the corner ellipse: cornerWidth 10
    // becomes radius 5.
    mP.drawRoundedRect(QRectF(x + 0.5, y + 0.5, width - 1, height - 1), cornerWidth / 2.0,
                       cornerHeight / 2.0);
}

void QPainterRowCanvas::fillRoundRect(int x, int y, int width, int height, int cornerWidth, int cornerHeight)
{
    mP.setPen(Qt::NoPen);
    mP.setBrush(mColor);
    mP.drawRoundedRect(QRectF(x, y, width, height), cornerWidth / 2.0, cornerHeight / 2.0);
}

void QPainterRowCanvas::drawText(const QString &text, int x, int baseline, int maxWidth, bool shorten)
{
    mP.setFont(mFont);
    mP.setPen(mColor);
    QString shown = text;
    // Without shorten, a positive maxWidth has no effect and the text may run past it.
    if (maxWidth > 0 && shorten)
        shown = QFontMetricsF(mFont).elidedText(text, Qt::ElideRight, maxWidth);
    mP.drawText(QPointF(x, baseline), shown);
}

void QPainterRowCanvas::drawPicture(const QString &picture, int x, int y)
{
    // With no device the ratio counts as 1. A ratio of 1.5 already picks the double image.
    const QPixmap pixmap = Pictures::forRatio(picture, mP.device() ? mP.device()->devicePixelRatioF() : 1.0);
    if (!pixmap.isNull())
        mP.drawPixmap(x, y, pixmap);
}

double QPainterRowCanvas::textWidth(const QString &text)
{
    // Measured in the font drawText() uses, so call setFont() first.
    return QFontMetricsF(mFont).horizontalAdvance(text);
}
