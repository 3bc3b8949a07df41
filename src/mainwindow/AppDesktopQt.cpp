/*
 * Carries out App's desktop requests on Qt widgets. The calls that ask for the active window or
 * focus widget first make sure that a QApplication is running. Those given a QObject do nothing
 * when it is null or no widget.
 */
#include "mainwindow/AppDesktopQt.h"

#include "app/MenuCommandTarget.h"
#include "core/gui/VorloCoreGUI.h"

#include <QApplication>
#include <QWidget>

namespace {
// Only under a QApplication are there widgets to reach (a plain core application has none).
bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

void repaintFrontWindow()
{
    if (!haveWidgets())
        return;
    // With no active window, the first visible top-level widget is repainted instead.
    QWidget *front = QApplication::activeWindow();
    if (!front) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->isVisible()) {
                front = w;
                break;
            }
        }
    }
    if (front)
        front->update();
}
} // namespace

void AppDesktopQt::setActive(bool active)
{
    // Stored before the repaint is requested, so a paint that reads the flag sees the new state.
    VorloCoreGUI::appIsActive = active;
    repaintFrontWindow();
}

MenuCommandTarget *AppDesktopQt::activeCommandTarget()
{
    if (!haveWidgets())
        return nullptr;
    // Null when no window is active or the active one is not a MenuCommandTarget.
    return dynamic_cast<MenuCommandTarget *>(QApplication::activeWindow());
}

void AppDesktopQt::clearFocus()
{
    if (!haveWidgets())
        return;
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
}

void AppDesktopQt::showWindow(QObject *window)
{
    if (auto *widget = qobject_cast<QWidget *>(window))
        widget->show();
}

void AppDesktopQt::repaintWindow(QObject *window)
{
    // repaint() paints before it returns, while update() only queues a paint.
    if (auto *widget = qobject_cast<QWidget *>(window))
        widget->repaint();
}

void AppDesktopQt::bringToFront(QObject *window)
{
    if (auto *widget = qobject_cast<QWidget *>(window)) {
        widget->raise();
        widget->activateWindow();
    }
}
