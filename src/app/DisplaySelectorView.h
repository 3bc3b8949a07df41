#pragma once
// The display selector (output-screen picker) as the preferences window holds it; the companion
// link makes it.

class QWidget;

class DisplaySelectorView {
public:
    virtual ~DisplaySelectorView() = default;
    // The control itself (owned by the parent it was made on).
    [[nodiscard]] virtual QWidget *widget() = 0;
    // DisplaySelectorControl.Update: redraws the picture from the screens as they are now; does
    // not repaint.
    virtual void Update() = 0;
};
