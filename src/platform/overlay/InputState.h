#pragma once
// What the frame's heartbeat reads of the pointer and the keyboard, behind an interface so that
// tests can hold Shift or move the pointer without a real desktop.

#include <QPoint>

class InputState {
public:
    virtual ~InputState() = default;

    // The pointer in desktop pixels.
    [[nodiscard]] virtual QPoint globalMouse() const = 0;
    // True while any mouse button is down, as the toolkit last saw it.
    [[nodiscard]] virtual bool mouseButtonDown() const = 0;
    // Shift as the toolkit's keyboard state reports it (the last input event).
    [[nodiscard]] virtual bool shiftKey() const = 0;
    // Shift as physically held at the moment of the call (asks the window system).
    [[nodiscard]] virtual bool asyncShiftKey() const = 0;
};
