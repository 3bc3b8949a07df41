/*
 * Builds the four menus once, in the constructor, and turns a triggered item into itemChosen with
 * the item's name. Each menu function first makes its menu with addMenuNamed and then fills it
 * through addItem, which finds the menu again by name. Object names are therefore the link between
 * the tables, the lookups and whoever listens to itemChosen. Opening any of these menus emits
 * menuAboutToShow, so that enabled states can be brought up to date before the user sees them.
 */
#include "mainwindow/MainMenu.h"
#include "app/AppMenuItems.h"

#include <QMenu>
#include <algorithm>

namespace {
namespace A = AppMenuItems;
namespace W = MainWindowItems;
const QString kMenuItem = QStringLiteral("MenuItem");
const QString kMenuEllipsis = QString(QChar(0x2026));
} // namespace

MainMenu::MainMenu(QWidget *parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MainMenu"));
    // Menus are drawn in the window on this platform, never in a shared system bar.
    setNativeMenuBar(false);
    FileMenu();
    EditMenu();
    WindowMenu();
    HelpMenu();
    // Has to come last: it checks each Alt form against the shortcuts of all the items, so the
    // menus must be complete.
    addAltForms();
}

void MainMenu::addAltForms()
{
    // Alt held offers a command's variant, and the console item is offered only then: a shortcut
    // typed with Alt held still chooses its item, unless that form is another item's own shortcut
    // (Ctrl+R with Alt is Rename's Ctrl+Alt+R).
    const QList<QAction *> all = items();
    // Looks at the primary shortcut only, so Alt forms already added to other items do not count
    // and the order of the loop does not affect the result.
    const auto shownBy = [&all](const QKeySequence &sequence) {
        return std::any_of(all.begin(), all.end(),
                           [&sequence](QAction *a) { return a->shortcut() == sequence; });
    };
    for (QAction *action : all) {
        const QKeySequence shown = action->shortcut();
        // Skips items without a shortcut, sequences of several key presses, and shortcuts that
        // already contain Alt.
        if (shown.count() != 1 || shown[0].keyboardModifiers().testFlag(Qt::AltModifier))
            continue;
        const QKeySequence withAlt(
            QKeyCombination(shown[0].keyboardModifiers() | Qt::AltModifier, shown[0].key()));
        // Ctrl+W also gets Ctrl+Alt+W, while Ctrl+R gets nothing because Ctrl+Alt+R is taken. The
        // plain form stays first in the list, so shortcut() still returns it and the menu still
        // displays it.
        if (!shownBy(withAlt))
            action->setShortcuts({shown, withAlt});
    }
}

QMenu *MainMenu::addMenuNamed(const QString &name, const QString &caption)
{
    auto *menu = new QMenu(caption, this);
    // The popup and its action get different names. item() and menu() compare the action's name,
    // so "FileMenu" finds the menu and "FileMenuPopup" does not.
    menu->setObjectName(name + QStringLiteral("Popup"));
    QAction *action = menu->menuAction();
    action->setObjectName(name);
    // The menu's own action carries the same properties as an item, so code that reads them can
    // treat both alike.
    action->setProperty("autoEnabled", true);
    action->setProperty("shortcutText", QString());
    action->setProperty("itemClass", kMenuItem);
    action->setVisible(true);
    addMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::menuAboutToShow);
    return menu;
}

QAction *MainMenu::addItem(const QString &menuName, const QString &name, const QString &itemClass,
                           const QString &caption, const QString &shortcut, bool autoEnabled, bool visible)
{
    // The menu must already have been made by addMenuNamed, as the pointer found here is used
    // directly.
    QMenu *parentMenu = menu(menuName);
    auto *action = new QAction(parentMenu);
    action->setObjectName(name);
    action->setProperty("autoEnabled", autoEnabled);
    action->setProperty("itemClass", itemClass);
    // A separator keeps its name and the autoEnabled property, so items() lists it as well, but it
    // gets no shortcut and is not connected to itemChosen.
    if (caption == QStringLiteral("-")) {
        // A separator has no text: with one, styles that draw menu sections show it as a label.
        action->setSeparator(true);
    } else {
        action->setText(caption);
        action->setProperty("shortcutText", shortcut);
        // PortableText reads "Ctrl+W" the same way whatever the language of the system.
        if (!shortcut.isEmpty())
            action->setShortcut(QKeySequence::fromString(shortcut, QKeySequence::PortableText));
        // Items a refresh enables stay unavailable until the first refresh.
        action->setEnabled(autoEnabled);
        // The name is captured by value, because the parameter is gone by the time the user
        // chooses the item.
        connect(action, &QAction::triggered, this, [this, name] { emit itemChosen(name); });
    }
    action->setVisible(visible);
    // Roles matter on platforms where Qt moves such items into an application menu. NoRole is set
    // explicitly because the default lets Qt guess a role from the item's text.
    if (itemClass == QStringLiteral("PrefsMenuItem"))
        action->setMenuRole(QAction::PreferencesRole);
    else if (itemClass == QStringLiteral("QuitMenuItem"))
        action->setMenuRole(QAction::QuitRole);
    else if (itemClass == QStringLiteral("AppleMenuItem"))
        action->setMenuRole(QAction::AboutRole);
    else
        action->setMenuRole(QAction::NoRole);
    parentMenu->addAction(action);
    return action;
}

void MainMenu::FileMenu()
{
    const QString m = QStringLiteral("FileMenu");
    addMenuNamed(m, QStringLiteral("&File"));
    // Rows appear in the menu in this order. The last column is autoEnabled: a new command that
    // depends on the selection or other state takes false, so that it starts out unavailable until
    // a refresh enables it.
    const struct {
        const char *name;
        const char *itemClass;
        const char *caption; // UTF-8
        const char *shortcut;
        bool autoEnabled;
    } items[] = {
        {W::kCloseWindow.data(), "MenuItem", "Close Window", "Ctrl+W", true},
        {"UntitledSeparator3", "MenuItem", "-", "", true},
        {A::kRebuildList.data(), "MenuItem", "Rebuild List\u2026", "Ctrl+R", true},
        {"UntitledSeparator", "MenuItem", "-", "", true},
        {A::kRename.data(), "MenuItem", "Rename\u2026", "Ctrl+Alt+R", false},
        {A::kGetInfo.data(), "MenuItem", "Get Info\u2026", "Ctrl+I", false},
        {A::kOpenConsole.data(), "MenuItem", "Open Console\u2026", "Ctrl+Shift+O", false},
        {A::kShowFramewick.data(), "MenuItem", "Show Framewick", "", false},
        {"UntitledSeparator2", "MenuItem", "-", "", true},
        {A::kSaveSettings.data(), "MenuItem", "Save Glintar Settings to File\u2026", "Ctrl+S", false},
        {A::kLoadSettings.data(), "MenuItem", "Load Glintar Settings from File\u2026", "Ctrl+O", false},
        {A::kSetDefaults.data(), "MenuItem", "Reset Glintar Settings to Default", "", false},
        {"UntitledSeparator1", "MenuItem", "-", "", true},
        {A::kUpdateSoftware.data(), "MenuItem", "Update Glintar Software\u2026", "", false},
        {A::kGetSoftwareUpdates.data(), "MenuItem", "Get Glintar Software Updates\u2026", "", false},
        {"UntitledSeparator4", "MenuItem", "-", "", true},
        {A::kPreferences.data(), "PrefsMenuItem", "Preferences\u2026", "Ctrl+,", true},
        {A::kLoadSimulated.data(), "MenuItem", "Load Simulated Glintars", "", true},
        {"UntitledSeparator0", "MenuItem", "-", "", true},
        {A::kQuit.data(), "QuitMenuItem", "E&xit", "", true},
    };
    // Captions may contain the ellipsis, so they are decoded as UTF-8; the other columns hold
    // plain ASCII, for which Latin-1 is enough.
    for (const auto &i : items)
        addItem(m, QString::fromLatin1(i.name), QString::fromLatin1(i.itemClass),
                QString::fromUtf8(i.caption), QString::fromLatin1(i.shortcut), i.autoEnabled);
}

void MainMenu::EditMenu()
{
    const QString m = QStringLiteral("EditMenu");
    addMenuNamed(m, QStringLiteral("&Edit"));
    // There is no column for the class or autoEnabled, since these rows all share the values
    // passed in the loop below.
    const struct {
        const char *name;
        const char *caption;
        const char *shortcut;
    } items[] = {
        {W::kEditUndo.data(), "&Undo", "Ctrl+Z"},
        {"UntitledMenu1", "-", ""},
        {W::kEditCut.data(), "Cu&t", "Ctrl+X"},
        {W::kEditCopy.data(), "&Copy", "Ctrl+C"},
        {W::kEditPaste.data(), "&Paste", "Ctrl+V"},
        {W::kEditClear.data(), "&Delete", ""},
        {"UntitledMenu0", "-", ""},
        {W::kEditSelectAll.data(), "Select &All", "Ctrl+A"},
    };
    for (const auto &i : items)
        addItem(m, QString::fromLatin1(i.name), kMenuItem, QString::fromLatin1(i.caption),
                QString::fromLatin1(i.shortcut), true);
}

void MainMenu::WindowMenu()
{
    const QString m = QStringLiteral("WindowMenu");
    addMenuNamed(m, QStringLiteral("Window"));
    addItem(m, W::kMinimizeWindow, kMenuItem, QStringLiteral("Minimize"), QStringLiteral("Ctrl+M"), true);
    addItem(m, QStringLiteral("UntitledSeparator5"), kMenuItem, QStringLiteral("-"), QString(), true);
}

void MainMenu::HelpMenu()
{
    const QString m = QStringLiteral("HelpMenu");
    addMenuNamed(m, QStringLiteral("Help"));
    const QString apple = QStringLiteral("AppleMenuItem");
    addItem(m, A::kAbout, apple, QStringLiteral("About Glintar Control") + kMenuEllipsis, QString(), true);
    addItem(m, QStringLiteral("AppleMenuSep1"), apple, QStringLiteral("-"), QString(), true);
    addItem(m, A::kCheckForUpdates, kMenuItem, QStringLiteral("Check for Updates") + kMenuEllipsis, QString(),
            true);
    addItem(m, QStringLiteral("HelpMenuSep2"), kMenuItem, QStringLiteral("-"), QString(), true);
    addItem(m, A::kGetSupport, kMenuItem, QStringLiteral("Get Glintar Support Online") + kMenuEllipsis,
            QString(), true);
    // Created hidden; nothing shows or enables it, but its handler stays registered.
    addItem(m, A::kLumisnap, kMenuItem, QStringLiteral("Get Lumisnap Bookmarklet") + kMenuEllipsis, QString(),
            false, false);
}

QAction *MainMenu::item(const QString &name) const
{
    // Searches the menus directly under the bar and the actions directly in them, not submenus. A
    // menu's own name is tested before its items, and the first match wins, so names need to be
    // unique across the bar.
    for (QMenu *m : findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (m->menuAction()->objectName() == name)
            return m->menuAction();
        for (QAction *a : m->actions()) {
            if (a->objectName() == name)
                return a;
        }
    }
    return nullptr;
}

QMenu *MainMenu::menu(const QString &name) const
{
    for (QMenu *m : findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (m->menuAction()->objectName() == name)
            return m;
    }
    return nullptr;
}

QList<QAction *> MainMenu::items() const
{
    QList<QAction *> list;
    // The fixed list sets the order of the result and limits it to these four menus; a new menu
    // has to be added here for its items to be listed and to receive Alt forms.
    for (const char *name : {"FileMenu", "EditMenu", "WindowMenu", "HelpMenu"}) {
        QMenu *m = menu(QString::fromLatin1(name));
        if (!m)
            continue;
        for (QAction *a : m->actions()) {
            // addItem sets this property on what it creates, so an action put into a menu by other
            // means without it is left out.
            if (a->property("autoEnabled").isValid())
                list.append(a);
        }
    }
    return list;
}
