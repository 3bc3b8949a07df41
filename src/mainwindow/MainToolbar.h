#pragma once
// The main window's toolbar: "RebuildList", a fixed space, "SaveSettings", "LoadSettings", a
// flexible space, "ScreenSelectTB" and "Info". Each item is a QAction whose objectName is the
// item name; only "RebuildList" and the spaces start enabled. Clicks arrive through
// QToolBar::actionTriggered; the window that holds the toolbar answers them.

#include <QToolBar>

class MainToolbar final : public QToolBar {
    Q_OBJECT

public:
    explicit MainToolbar(QWidget *parent = nullptr);

    // The first item of that name without regard to case, or nullptr.
    [[nodiscard]] QAction *item(const QString &name) const;

protected:
    // Only the window's background: the one grey line below the toolbar is the window's own, at
    // the top of its surface, and the style's toolbar border would draw a second one above it.
    void paintEvent(QPaintEvent *event) override;
};
