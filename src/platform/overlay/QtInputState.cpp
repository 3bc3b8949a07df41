/*
 * Reads the pointer, buttons and Shift from Qt on every call, storing nothing.
 */
#include "platform/overlay/QtInputState.h"

#include <QCursor>
#include <QGuiApplication>

QPoint QtInputState::globalMouse() const
{
    return QCursor::pos();
}

bool QtInputState::mouseButtonDown() const
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

bool QtInputState::shiftKey() const
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool QtInputState::asyncShiftKey() const
{
    // Asks the window system now; keyboardModifiers() tells only what events have delivered.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}
