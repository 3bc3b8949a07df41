#pragma once
// The live input state some building blocks read at the moment of a test (is a mouse button
// down, where is the pointer on screen, is Shift held), behind a seam: the program reads the
// GUI's own state, tests hand the widgets they make a state they set by hand.

#include <QPoint>

namespace Blocks {

class InputState {
public:
    virtual ~InputState() = default;
    [[nodiscard]] virtual bool mouseButtonDown() const = 0;
    [[nodiscard]] virtual QPoint globalCursorPos() const = 0;
    [[nodiscard]] virtual bool shiftDown() const = 0;
};

// The GUI's live state: QGuiApplication::mouseButtons(), QCursor::pos(),
// QGuiApplication::queryKeyboardModifiers().
class SystemInputState : public InputState {
public:
    [[nodiscard]] bool mouseButtonDown() const override;
    [[nodiscard]] QPoint globalCursorPos() const override;
    [[nodiscard]] bool shiftDown() const override;
};

} // namespace Blocks
