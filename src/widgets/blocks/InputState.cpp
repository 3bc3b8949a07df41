#include "widgets/blocks/InputState.h"

#include <QCursor>
#include <QGuiApplication>

namespace Blocks {

namespace {
const InputState *&installed()
{
    static const InputState *state = nullptr;
    return state;
}
} // namespace

const InputState &InputState::current()
{
    static SystemInputState system;
    const InputState *state = installed();
    return state ? *state : system;
}

void InputState::setCurrent(const InputState *state)
{
    installed() = state;
}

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
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

ManualInputState::ManualInputState() : mPrevious(installed())
{
    setCurrent(this);
}

ManualInputState::~ManualInputState()
{
    setCurrent(mPrevious);
}

} // namespace Blocks
