#pragma once
// The live input state the building blocks read (mouse button, pointer, Shift), as fields a test
// sets by hand: hand it to the widgets under test in their Blocks::BlockEnvironment.

#include "widgets/blocks/InputState.h"

#include <QPoint>

namespace Blocks {

class ManualInputState : public InputState {
public:
    [[nodiscard]] bool mouseButtonDown() const override { return buttonDown; }
    [[nodiscard]] QPoint globalCursorPos() const override { return cursor; }
    [[nodiscard]] bool shiftDown() const override { return shift; }

    bool buttonDown = false;
    QPoint cursor;
    bool shift = false;
};

} // namespace Blocks
