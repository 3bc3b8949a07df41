#pragma once
// The pointer and the keyboard as a test sets them.

#include "platform/overlay/InputState.h"

namespace FramewickTest {

class FakeInputState : public InputState {
public:
    QPoint globalMouse() const override { return mouse; }
    bool mouseButtonDown() const override { return buttonDown; }
    bool shiftKey() const override { return shift; }
    bool asyncShiftKey() const override { return asyncShift; }

    QPoint mouse;
    bool buttonDown = false;
    bool shift = false;
    bool asyncShift = false;
};

} // namespace FramewickTest
