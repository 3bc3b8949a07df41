/*
 * Hands each paint event to the stored callback, with a painter already open on the layer.
 */
#include "widgets/blocks/PaintLayer.h"

#include <QPainter>

PaintLayer::PaintLayer(QWidget *parent, std::function<void(QPainter &)> paint)
    : QWidget(parent), mPaint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PaintLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An empty function would throw here.
    mPaint(p);
}
