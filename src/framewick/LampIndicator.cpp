#include "framewick/LampIndicator.h"

#include <QPainter>

LampIndicator::LampIndicator(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    setFocusPolicy(Qt::NoFocus);
}

void LampIndicator::setFillColor(const QColor &color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    update();
}

void LampIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x87, 0x87, 0x87));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), m_fill);
}
