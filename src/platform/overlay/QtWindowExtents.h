#pragma once
// WindowExtents over a real top-level widget. The outer rectangle is the content grown by the
// native window's frame margins as the window system reports them now (QWidget::frameGeometry()
// while there are none); a shown window is moved by its content so that its frame's corner
// lands on the point asked for, an unshown one by QWidget::move(). Does not own the widget.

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
