#pragma once
// Placeholder until the real widget is built: a plain box of the widget's own size (164 x 70).
// The real class keeps this name, the default constructor and the GLControlContainer base.

#include "panel/base/PlaceholderControl.h"

class ControlMedFullCent : public PlaceholderControl {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlMedFullCent(QWidget *parent = nullptr) : PlaceholderControl(kOwnWidth, kOwnHeight, parent)
    {
    }
};
