#pragma once
// Placeholder until the real widget is built: a plain box of the widget's own size (120 x 70).
// The real class keeps this name, the default constructor and the GLControlContainer base.

#include "panel/base/PlaceholderControl.h"

class ControlWideColorBox : public PlaceholderControl {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 120;
    static constexpr int kOwnHeight = 70;

    explicit ControlWideColorBox(QWidget *parent = nullptr)
        : PlaceholderControl(kOwnWidth, kOwnHeight, parent)
    {
    }
};
