#pragma once
// WindowPlacement over a real top-level widget: content rectangle QWidget::geometry(), outer
// rectangle WindowExtensions::GetWindowRect. Does not own the widget.

#include "core/WindowPlacement.h"

class QWidget;

class WidgetPlacement : public WindowPlacement {
public:
    // Throws std::invalid_argument for a null window.
    explicit WidgetPlacement(QWidget *window);

    QString title() const override;
    QRect contentRect() const override;
    void setContentRect(const QRect &rect) override;
    QRect outerRect() const override;

private:
    QWidget *mWindow;
};
