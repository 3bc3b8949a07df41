/*
 * A checkable action that follows one window through a guarded pointer: triggering it brings the
 * window forward, refreshing it copies the window's title and active state.
 */
#include "core/gui/WindowMenuItem.h"

#include "core/gui/PlainText.h"

#include <QApplication>

WindowMenuItem::WindowMenuItem(QWidget *window, QObject *parent) : QAction(parent), myWin(window)
{
    setCheckable(true);
    if (window)
        setText(PlainText::caption(window->windowTitle()));
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

bool WindowMenuItem::Event_Action()
{
    if (!myWin)
        return true;
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (myWin->isMinimized())
        myWin->setWindowState(myWin->windowState() & ~Qt::WindowMinimized);
    myWin->show();
    myWin->raise();
    myWin->activateWindow();
    return true;
}

void WindowMenuItem::Event_EnableMenu()
{
    if (!myWin)
        return;
    setEnabled(true);
    setText(PlainText::caption(myWin->windowTitle()));
    // Choosing a checkable action flips its mark, so the mark is set afresh from the active
    // window.
    setChecked(QApplication::activeWindow() == myWin);
    if (myWin->isMinimized() || !myWin->isVisible())
        setChecked(false);
}
