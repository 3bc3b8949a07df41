#include "mainwindow/SecondaryWindowParent.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace SecondaryWindowParent {

namespace {
bool takesAParent(const QWidget &window)
{
    switch (window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default: // menus, tool tips and the like follow what they pop up from
        return false;
    }
}

// Whether from, or a transient parent of it, is window: making window its parent would close
// a loop.
bool leadsTo(const QWindow *from, const QWindow *window)
{
    for (const QWindow *w = from; w; w = w->transientParent()) {
        if (w == window)
            return true;
    }
    return false;
}
} // namespace

void give(QWidget &window, QWidget &mainWindow)
{
    if (&window == &mainWindow || !window.isWindow() || !takesAParent(window))
        return;
    QWindow *handle = window.windowHandle();
    if (!handle || handle->transientParent())
        return;
    QWidget *over = &mainWindow;
    if (QWidget *front = QApplication::activeWindow();
        window.isModal() && front && front != &window && takesAParent(*front))
        over = front;
    QWindow *parent = over->windowHandle();
    if (!parent || leadsTo(parent, handle))
        parent = mainWindow.windowHandle();
    if (parent && !leadsTo(parent, handle))
        handle->setTransientParent(parent);
}

} // namespace SecondaryWindowParent
