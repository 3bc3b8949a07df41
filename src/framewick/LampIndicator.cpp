/*
 * Paints the lamp as two nested fills, border colour first, and asks for a repaint only when the
 * fill colour really changes.
 */
#include "framewick/LampIndicator.h"

#include <QPainter>

namespace fw {

LampIndicator::LampIndicator(int index, QWidget *parent) : QWidget(parent), mIndex(index)
{
    setFocusPolicy(Qt::NoFocus);
}

void LampIndicator::setFillColor(const QColor &color)
{
    if (color == mFill)
        return;
    mFill = color;
    update();
}

void LampIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x87, 0x87, 0x87));
    // Inset by one pixel per side: a 10 by 10 lamp gets an 8 by 8 fill.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), mFill);
}

} // namespace fw
