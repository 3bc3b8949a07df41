/*
 * Fills the whole rectangle, then lays the bevel over it ring by ring.
 */
#include "widgets/blocks/RectangleShape.h"

#include <QPainter>

RectangleShape::RectangleShape(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void RectangleShape::setFillColor(const QColor &c)
{
    mFill = c;
    update();
}

void RectangleShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), mFill);
    // The half-size limits keep opposite sides from crossing: a height of 5 allows two rings at
    // most.
    for (int i = 0; i < BorderWidth && i < w / 2 && i < h / 2; ++i) {
        p.fillRect(i, i, w - 2 * i, 1, TopLeftColor);
        p.fillRect(i, i, 1, h - 2 * i, TopLeftColor);
        // Drawn after top and left, so this colour takes the two shared corners.
        p.fillRect(i, h - 1 - i, w - 2 * i, 1, BottomRightColor);
        p.fillRect(w - 1 - i, i, 1, h - 2 * i, BottomRightColor);
    }
}
