#pragma once
// Placeholder until the real widget is built: a plain box of the widget's own size (164 x 151).
// The real class keeps this name, the default constructor and the GLControlContainer base.

#include "panel/base/PlaceholderControl.h"

class ControlAction2D : public PlaceholderControl {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 151;

    explicit ControlAction2D(QWidget *parent = nullptr) : PlaceholderControl(kOwnWidth, kOwnHeight, parent) {}
};
