#pragma once
// A long-lived top-level window: while the program runs, a close (close box, "Close Window",
// the unit closing) only hides it and takes it off the Window menu, so it and its contents can
// be shown again; once the application quits the close goes through.

#include "app/MenuCommandTarget.h"

#include <QWidget>
#include <functional>

class HidingWindow : public QWidget, public MenuCommandTarget {
public:
    // isQuitting: whether the application is quitting (App::isQuitting); empty reads as not.
    explicit HidingWindow(std::function<bool()> isQuitting, QWidget *parent = nullptr);

    // Event_CancelClose: True keeps the window (hidden); False lets it close.
    virtual bool Event_CancelClose(bool appQuitting);
    // Event_Activate: the window became the active window.
    virtual void Event_Activate() {}

    // "CloseWindow": asks the window to close (ending in Event_CancelClose); handled.
    bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers, bool &result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Whether the window lists itself in the Window menu (and leaves it when hidden).
    bool listedInWindowMenu = true;

private:
    std::function<bool()> mIsQuitting;
};
