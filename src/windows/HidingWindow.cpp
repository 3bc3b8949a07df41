/*
 * Turns a close request into a hide unless the application is quitting. The shortcut and the menu
 * command call close(), Qt then calls closeEvent, and Event_CancelClose decides; subclasses can
 * override the steps. Activation is passed on to Event_Activate.
 */
#include "windows/HidingWindow.h"

#include "core/gui/WindowMenu.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>

HidingWindow::HidingWindow(std::function<bool()> isQuitting, QWidget *parent)
    : QWidget(parent, Qt::Window), mIsQuitting(std::move(isQuitting))
{
    // The menu bar lives in the main window; its Close Window shortcut must reach this window
    // while it is the active one.
    auto *closeShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    // The call is virtual, so a subclass that handles "CloseWindow" differently also gets the
    // shortcut.
    connect(closeShortcut, &QShortcut::activated, this, [this] {
        bool result = false;
        handleMenuCommand(QStringLiteral("CloseWindow"), Qt::NoModifier, result);
    });
}

bool HidingWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting)
        return false;
    hide();
    if (listedInWindowMenu)
        WindowMenu::RemoveWindow(this);
    return true;
}

bool HidingWindow::handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers, bool &result)
{
    if (itemName != QStringLiteral("CloseWindow"))
        return false;
    close();
    result = true;
    return true;
}

void HidingWindow::closeEvent(QCloseEvent *event)
{
    // An ignored event stops Qt from closing the window, which Event_CancelClose has hidden by
    // then.
    if (Event_CancelClose(mIsQuitting && mIsQuitting()))
        event->ignore();
    else
        event->accept();
}

void HidingWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends this change on losing activation too, so the state is checked.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}
