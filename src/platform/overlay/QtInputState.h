#pragma once
// InputState over the live desktop: QCursor::pos() and the application's button and key state.

#include "platform/overlay/InputState.h"

class QtInputState : public InputState {
public:
    QPoint globalMouse() const override;
    bool mouseButtonDown() const override;
    bool shiftKey() const override;
    bool asyncShiftKey() const override;
};
