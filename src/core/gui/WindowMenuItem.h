#pragma once
// One entry of the Window menu: a checkable menu item that stands for one window.

#include <QAction>
#include <QPointer>
#include <QWidget>

class WindowMenuItem : public QAction {
    Q_OBJECT

public:
    // An entry titled with the window's title. The window is not owned; when it is destroyed
    // the entry leaves the Window menu (WindowMenu removes it).
    explicit WindowMenuItem(QWidget *window, QObject *parent = nullptr);

    // The user chose the entry: restores the window when minimised, shows it and brings it to
    // the front. Always True (no other handler of the command runs).
    bool Event_Action();

    // Called before the Window menu opens: enables the entry, takes the window's current title,
    // and checks it only when the window is the active (frontmost) one, visible and not
    // minimised.
    void Event_EnableMenu();

    QPointer<QWidget> myWin;
};
