/*
 * Turns left-button mouse events into signals without calling QPushButton's own handlers, so a
 * mouse press neither lowers the button nor emits clicked; the look changes when a handler calls
 * setValue.
 */
#include "framewick/BevelButton.h"

#include <QMouseEvent>

namespace fw {

BevelButton::BevelButton(int index, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), mIndex(index)
{
    // A press leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

void BevelButton::setValue(bool pressed)
{
    mValue = pressed;
    setDown(pressed);
}

void BevelButton::mousePressEvent(QMouseEvent *event)
{
    // An ignored event goes on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    emit mouseDown(this, p.x(), p.y());
    event->accept();
}

void BevelButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    emit mouseUp(this, p.x(), p.y());
    event->accept();
}

void BevelButton::mouseMoveEvent(QMouseEvent *event)
{
    // The pressed look follows Value only, not whether the pointer is still over the button.
    event->accept();
}

} // namespace fw
