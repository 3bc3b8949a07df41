/*
 * Paints an ellipse from the stored fill and border; setting the fill schedules a repaint.
 */
#include "widgets/blocks/OvalShape.h"

#include <QPainter>

OvalShape::OvalShape(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void OvalShape::setFillColor(const QColor &c)
{
    mFill = c;
    update();
}

void OvalShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the outline, so a border of 3 needs an inset of 1.5 to stay inside the
    // widget.
    const qreal inset = BorderWidth > 0 ? BorderWidth / 2.0 : 0.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(mFill);
    if (BorderWidth > 0)
        p.setPen(QPen(BorderColor, BorderWidth));
    else
        p.setPen(Qt::NoPen);
    p.drawEllipse(r);
}
