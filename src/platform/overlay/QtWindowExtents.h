#pragma once
// WindowExtents over a real top-level widget: QWidget::frameGeometry() and QWidget::move(),
// which both work on the outer rectangle. Does not own the widget.

#include "platform/overlay/WindowExtents.h"

class QWidget;

class QtWindowExtents : public WindowExtents {
public:
    // Throws std::invalid_argument for a null window.
    explicit QtWindowExtents(QWidget *window);

    QString title() const override;
    QRect outerRect() const override;
    QRect contentRect() const override;
    void moveOuterTo(int x, int y) override;
    void setContentSize(int width, int height) override;

private:
    QWidget *mWindow;
};
