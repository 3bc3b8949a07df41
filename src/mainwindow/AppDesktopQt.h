#pragma once
// App's desktop on Qt Widgets: the application's active window and focus widget, and the
// windows App's factory made, shown, repainted and raised as widgets.

#include "app/AppDesktop.h"

class AppDesktopQt final : public AppDesktop {
public:
    void setActive(bool active) override;
    [[nodiscard]] MenuCommandTarget *activeCommandTarget() override;
    void clearFocus() override;
    void showWindow(QObject *window) override;
    void repaintWindow(QObject *window) override;
    void bringToFront(QObject *window) override;
};
