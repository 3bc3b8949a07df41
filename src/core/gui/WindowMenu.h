#pragma once
// The Window menu of Glintar Control: one entry per open window after the menu's own "Minimize"
// item and separator, in the order the windows were added. Choosing an entry brings its window
// to the front; the frontmost window's entry is checked when the menu opens.
// GUI thread only.

#include <QList>

class QMenu;
class QWidget;
class WindowMenuItem;

namespace WindowMenu {

// The menu entries are added under; a later call replaces it. Set at start-up before the first
// AddWindow. Each time the menu is about to open, every entry is refreshed (Event_EnableMenu).
void SetRootMenu(QMenu *menuItem);
QMenu *rootMenu();

// Lists the window once: a new entry at the end of the list and of the menu. A window already
// listed, a null window or a missing root menu changes nothing.
void AddWindow(QWidget *window);

// Index of the window's entry, -1 when it is not listed.
int IndexOfWindow(const QWidget *window);
bool ContainsWindow(const QWidget *window);

// Takes the window's entry out of the menu and the list; nothing when it is not listed.
// A window that is destroyed is removed the same way.
void RemoveWindow(const QWidget *window);

// The entries, in the order added. Owned by the root menu.
const QList<WindowMenuItem *> &windowItems();

} // namespace WindowMenu
