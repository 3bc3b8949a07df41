#pragma once
// Placeholder until the real widget is built: a plain box of the widget's own size (336 x 230).
// The real class keeps this name, the default constructor and the GLControlContainer base.

#include "panel/base/PlaceholderControl.h"

class ControlScreenSelectionInd : public PlaceholderControl {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 336;
    static constexpr int kOwnHeight = 230;

    explicit ControlScreenSelectionInd(QWidget *parent = nullptr)
        : PlaceholderControl(kOwnWidth, kOwnHeight, parent)
    {
    }

    // Redraws the screen and selection picture from the unit's screen-selection link. The
    // indicator is not refreshed through UpdateDisplay, which it keeps empty.
    void SpecialUpdateDisplay() { update(); }
    void UpdateDisplay() override {}
};
