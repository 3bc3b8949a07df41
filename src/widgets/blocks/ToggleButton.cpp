#include "widgets/blocks/ToggleButton.h"

#include "core/gui/DesignFont.h"
#include "core/gui/VorloCoreGUI.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

ToggleButton::ToggleButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToggleButton::setValue(bool on)
{
    mValue = on;
    update();
}

QColor ToggleButton::paler(const QColor &c)
{
    float h = 0, s = 0, v = 0;
    c.getHsvF(&h, &s, &v);
    if (h < 0) // achromatic: no hue, nothing to pale
        return QColor(c.rgb());
    return QColor::fromHsvF(h, s * 0.4f, v);
}

void ToggleButton::mousePressEvent(QMouseEvent *event)
{
    // Taking the press is all: the state flips on release.
    mPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ToggleButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mPressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mPressed = false;
    event->accept();
    // Wherever the release lands: the button does not test its position.
    mValue = !mValue;
    emit Action();
    repaint();
}

void ToggleButton::changeEvent(QEvent *event)
{
    // Activation of the window changes the colours.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void ToggleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    QColor fill = mValue ? ActiveColor : InactiveColor;
    QColor caption = mValue ? ActiveTextColor : InactiveTextColor;
    const QWidget *top = window();
    const bool front = top && top->isActiveWindow() && VorloCoreGUI::IsAppActive();
    if (!front) {
        fill = paler(fill);
        caption = paler(caption);
    }
    p.fillRect(QRect(0, 0, W, H), fill);

    if (!Text.isEmpty()) {
        QFont font = p.font();
        DesignFont::setSize(font, TextSize);
        p.setFont(font);
        p.setPen(caption);
        const QFontMetricsF fm(font);
        const double tw = fm.horizontalAdvance(Text);
        // The height of the caption wrapped to the button width: the baseline sits that far
        // down, whatever the button's height.
        const double th = fm.boundingRect(QRectF(0, 0, W, 1e6), Qt::TextWordWrap, Text).height();
        const int x = int(std::trunc(W / 2.0 - tw / 2.0 + double(CaptionDeltaX))) + 1;
        const int y = int(std::trunc(th + double(CaptionDeltaY)));
        p.drawText(QPoint(x, y), Text);
    }

    p.setPen(BottomRightColor);
    p.drawLine(0, H - 1, W - 1, H - 1);
    p.drawLine(W - 1, 0, W - 1, H - 1);
    p.setPen(TopLeftColor);
    p.drawLine(0, 0, W - 1, 0);
    p.drawLine(0, 0, 0, H - 1);
}
