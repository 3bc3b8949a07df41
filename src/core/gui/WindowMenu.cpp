/*
 * Keeps a list of entries in step with the root menu's actions. An entry can go because its window
 * is removed or destroyed, or because the menu that owns it is deleted, and signal connections
 * made in AddWindow bring each case back to the same list.
 */
#include "core/gui/WindowMenu.h"

#include "core/gui/WindowMenuItem.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace WindowMenu {

namespace {
QList<WindowMenuItem *> items;
QPointer<QMenu> root;
QMetaObject::Connection refreshConnection;

void dropItem(WindowMenuItem *item)
{
    items.removeOne(item);
}

void removeItem(WindowMenuItem *item)
{
    if (!items.contains(item))
        return;
    // The list lets go of the entry before the delete, whose destroyed signal calls dropItem again
    // and then finds nothing.
    dropItem(item);
    if (root)
        root->removeAction(item);
    delete item;
}
} // namespace

void SetRootMenu(QMenu *menuItem)
{
    // Without this, a replaced menu would go on refreshing the entries.
    QObject::disconnect(refreshConnection);
    root = menuItem;
    if (menuItem) {
        refreshConnection = QObject::connect(menuItem, &QMenu::aboutToShow, menuItem, [] {
            for (WindowMenuItem *item : std::as_const(items))
                item->Event_EnableMenu();
        });
    }
}

QMenu *rootMenu()
{
    return root;
}

void AddWindow(QWidget *window)
{
    if (!window || !root || ContainsWindow(window))
        return;
    auto *item = new WindowMenuItem(window, root);
    items.append(item);
    root->addAction(item);
    // The menu owns the entry: when it goes, the list forgets it.
    QObject::connect(item, &QObject::destroyed, [item] { dropItem(item); });
    // With the entry as context, this connection ends if the entry goes first, so removeItem is
    // not called for a deleted one.
    QObject::connect(window, &QObject::destroyed, item, [item] { removeItem(item); });
}

int IndexOfWindow(const QWidget *window)
{
    for (int i = 0; i < items.size(); ++i) {
        // An entry whose window is gone holds null, and the first test keeps a null argument from
        // matching it.
        if (items[i]->myWin && items[i]->myWin.data() == window)
            return i;
    }
    return -1;
}

bool ContainsWindow(const QWidget *window)
{
    return IndexOfWindow(window) >= 0;
}

void RemoveWindow(const QWidget *window)
{
    const int i = IndexOfWindow(window);
    if (i >= 0)
        removeItem(items[i]);
}

const QList<WindowMenuItem *> &windowItems()
{
    return items;
}

} // namespace WindowMenu
