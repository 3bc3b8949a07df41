/*
 * Answers each question from Qt's application-wide state at the moment of the call and keeps
 * nothing.
 */
#include "widgets/blocks/InputState.h"

#include <QCursor>
#include <QGuiApplication>

namespace Blocks {

bool SystemInputState::mouseButtonDown() const
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

QPoint SystemInputState::globalCursorPos() const
{
    return QCursor::pos();
}

bool SystemInputState::shiftDown() const
{
    // Asks the window system itself, not the last delivered event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace Blocks
