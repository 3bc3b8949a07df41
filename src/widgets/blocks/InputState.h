#pragma once
// The live input state some building blocks read at the moment of a test (is a mouse button
// down, where is the pointer on screen, is Shift held), behind a seam: the program reads the
// GUI's own state, tests install a ManualInputState and set it by hand.

#include <QPoint>

namespace Blocks {

class InputState {
public:
    virtual ~InputState() = default;
    [[nodiscard]] virtual bool mouseButtonDown() const = 0;
    [[nodiscard]] virtual QPoint globalCursorPos() const = 0;
    [[nodiscard]] virtual bool shiftDown() const = 0;

    // The installed state, or the GUI's own when none is installed.
    static const InputState &current();
    // nullptr restores the GUI's own state. The installed object must outlive its use.
    static void setCurrent(const InputState *state);
};

// The GUI's live state: QGuiApplication::mouseButtons(), QCursor::pos(),
// QGuiApplication::queryKeyboardModifiers().
class SystemInputState : public InputState {
public:
    [[nodiscard]] bool mouseButtonDown() const override;
    [[nodiscard]] QPoint globalCursorPos() const override;
    [[nodiscard]] bool shiftDown() const override;
};

// Fields a test sets; installs itself while it lives and restores the previous state after.
class ManualInputState : public InputState {
public:
    ManualInputState();
    ~ManualInputState() override;
    ManualInputState(const ManualInputState &) = delete;
    ManualInputState &operator=(const ManualInputState &) = delete;

    [[nodiscard]] bool mouseButtonDown() const override { return buttonDown; }
    [[nodiscard]] QPoint globalCursorPos() const override { return cursor; }
    [[nodiscard]] bool shiftDown() const override { return shift; }

    bool buttonDown = false;
    QPoint cursor;
    bool shift = false;

private:
    const InputState *mPrevious;
};

} // namespace Blocks
