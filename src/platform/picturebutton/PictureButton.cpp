/*
 * Draws a centred icon and caption and hands left presses to a handler, which decides whether the
 * button holds them. mHeld carries that decision: a taken press sets it, and a release or
 * abandonPress() clears it, so a hold ends in one of the two ways. The base class's mouse handlers
 * are bypassed, so the mouse does not emit clicked().
 */
#include "platform/picturebutton/PictureButton.h"

#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureButton::setIconDelta(int dx, int dy)
{
    mIconDeltaX = dx;
    mIconDeltaY = dy;
    update();
}

QSize PictureButton::sizeHint() const
{
    const QSize icon = iconSize();
    return text().isEmpty() ? icon
                            : QSize(icon.width() + fontMetrics().horizontalAdvance(text()) + 4,
                                    qMax(icon.height(), fontMetrics().height()));
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect();
    if (mHeld) {
        // A faint shade tells the user the press is held; the picture itself does not change.
        p.fillRect(r, QColor(0, 0, 0, 40));
    }
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? (mHeld ? QIcon::Active : QIcon::Normal) : QIcon::Disabled;
        const QSize size = icon().actualSize(r.size(), mode);
        // The icon may be smaller than the button, so the space left over is halved: a 24 pixel
        // icon in a 40 pixel width with mIconDeltaX 3 starts at 8 + 3 = 11.
        const QPoint topLeft((r.width() - size.width()) / 2 + mIconDeltaX,
                             (r.height() - size.height()) / 2 + mIconDeltaY);
        icon().paint(&p, QRect(topLeft, size), Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, text());
    }
}

void PictureButton::mousePressEvent(QMouseEvent *event)
{
    // A second left press during a hold is refused too, so MouseDownHandler is not asked again
    // until the hold ends.
    if (event->button() != Qt::LeftButton || mHeld) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const bool taken = MouseDownHandler ? MouseDownHandler(pos.x(), pos.y()) : false;
    if (!taken) {
        event->ignore();
        return;
    }
    mHeld = true;
    setDown(true);
    event->accept();
    update();
}

void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    // An ignored move would travel on to the parent widget.
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mHeld) {
        event->ignore();
        return;
    }
    // Cleared before MouseUpHandler runs, so a handler that hides or disables the button leaves
    // abandonPress() with nothing to do.
    mHeld = false;
    setDown(false);
    event->accept();
    update();
    const QPoint pos = event->position().toPoint();
    if (MouseUpHandler)
        MouseUpHandler(pos.x(), pos.y());
}

void PictureButton::abandonPress()
{
    if (!mHeld)
        return;
    // Already false when slots run, so a nested call returns at once.
    mHeld = false;
    setDown(false);
    update();
    emit pressAbandoned();
}

void PictureButton::changeEvent(QEvent *event)
{
    // A disabled widget gets no release; without this a held press would never end.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        abandonPress();
    QAbstractButton::changeEvent(event);
}

void PictureButton::hideEvent(QHideEvent *event)
{
    abandonPress();
    QAbstractButton::hideEvent(event);
}

bool PictureButton::event(QEvent *event)
{
    if (event->type() == QEvent::UngrabMouse)
        abandonPress();
    return QAbstractButton::event(event);
}
