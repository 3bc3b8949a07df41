#pragma once
// What the menu model and the protocol parser need of a control widget: a redraw from the
// control's record. GLControlContainer (the base of every control widget) implements it; the
// model refers to widgets only through this interface (ViewRef<GLControlView>).

class GLControlView {
public:
    virtual ~GLControlView() = default;
    // Redraws the widget from its unit's record at its control number. Called after the unit
    // has reported a value or text for the control.
    virtual void UpdateDisplay() = 0;
};
