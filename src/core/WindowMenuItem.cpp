/*
 * Ties a checkable menu entry to a window: triggering it restores and raises the window, while
 * Event_EnableMenu brings title and check mark up to date.
 */
#include "core/WindowMenuItem.h"

#include <QApplication>

namespace {
// A window title is shown as it is: "&" would otherwise turn into a shortcut marker.
QString menuText(const QString &title)
{
    QString text = title;
    return text.replace(u'&', QStringLiteral("&&"));
}
} // namespace

WindowMenuItem::WindowMenuItem(QWidget *window, QObject *parent) : QAction(parent), myWin(window)
{
    setCheckable(true);
    if (window)
        setText(menuText(window->windowTitle()));
    // setChecked does not emit triggered, so refreshing the check mark does not raise the window.
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

bool WindowMenuItem::Event_Action()
{
    if (!myWin)
        return true;
    // Only the minimized flag is cleared, so a maximized window comes back maximized.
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
    setText(menuText(myWin->windowTitle()));
    setChecked(QApplication::activeWindow() == myWin);
    if (myWin->isMinimized() || !myWin->isVisible())
        setChecked(false);
}
