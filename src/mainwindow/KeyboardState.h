#pragma once
// The Alt key, as the menu refresh and the context menu read it: the GUI's own state; tests
// hand in a keyboard whose Alt key they hold.

// The Alt key, as the menu refresh and the context menu read it.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    // The Alt key was down in the input event being handled.
    [[nodiscard]] virtual bool AltKey() const;
    // The Alt key is down at the moment it is read.
    [[nodiscard]] virtual bool AsyncAltKey() const;
};
