/*
 * Keeps at most one override cursor of its own on Qt's stack and reads the shape back from there.
 */
#include "platform/overlay/AppCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace AppCursor {

void set(Qt::CursorShape shape)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // setOverrideCursor pushes a new entry each time, so an existing one is changed instead.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

Qt::CursorShape current()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::ArrowCursor;
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace AppCursor
