#pragma once
// A stand-in for a control widget whose real class is not built yet: a plain framed box of the
// class's own size, labelled with the class name, so a panel shows where the widget sits.

#include "panel/base/GLControlContainer.h"

class PlaceholderControl : public GLControlContainer {
    Q_OBJECT

public:
    // ownWidth x ownHeight: the size the real class defines for itself.
    PlaceholderControl(int ownWidth, int ownHeight, QWidget *parent = nullptr);

    void UpdateDisplay() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
