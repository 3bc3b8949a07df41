#pragma once
// The program's menu bar: File, Edit, Window and Help. Every menu and item is a QAction whose
// objectName is its item name; the name decides which handler answers it. Each item carries
// the properties "autoEnabled" (bool: enabled whenever a handler can take it; otherwise it
// starts every menu refresh disabled), "shortcutText" (the shortcut as written, e.g. "Ctrl+W")
// and "itemClass" ("MenuItem", "PrefsMenuItem", "QuitMenuItem", "AppleMenuItem"). A shortcut
// also chooses its item typed with Alt held, unless that form is another item's shortcut.
// The main window makes its own and shows it (MainWindow::mainMenu()).

#include <QLatin1String>
#include <QMenuBar>
#include <QPointer>
#include <array>

class QMenu;

// The names of the items the main window serves itself, ahead of App (whose items are named in
// AppMenuItems): the menu bar names its items with these and the window's dispatch looks them up.
namespace MainWindowItems {
inline constexpr QLatin1String kCloseWindow{"CloseWindow"};
inline constexpr QLatin1String kMinimizeWindow{"MinimizeWindow"};
inline constexpr QLatin1String kEditUndo{"EditUndo"};
inline constexpr QLatin1String kEditCut{"EditCut"};
inline constexpr QLatin1String kEditCopy{"EditCopy"};
inline constexpr QLatin1String kEditPaste{"EditPaste"};
inline constexpr QLatin1String kEditClear{"EditClear"};
inline constexpr QLatin1String kEditSelectAll{"EditSelectAll"};
// The Edit menu's commands, which act on the focused text field.
inline constexpr std::array<QLatin1String, 6> kEditItems{kEditUndo,  kEditCut,   kEditCopy,
                                                         kEditPaste, kEditClear, kEditSelectAll};
} // namespace MainWindowItems

class MainMenu final : public QMenuBar {
    Q_OBJECT

public:
    explicit MainMenu(QWidget *parent = nullptr);

    // The item (or menu) of that name anywhere in the bar, or nullptr.
    [[nodiscard]] QAction *item(const QString &name) const;
    // The menu of that menu name ("FileMenu", "EditMenu", "WindowMenu", "HelpMenu"), or nullptr.
    [[nodiscard]] QMenu *menu(const QString &name) const;
    // Every item of the four menus, in menu and table order (not the Window menu's entries).
    [[nodiscard]] QList<QAction *> items() const;

signals:
    // The user chose the item (menu, access key or shortcut).
    void itemChosen(const QString &name);
    // A menu is about to open: the refresh runs before it shows.
    void menuAboutToShow();

private:
    void FileMenu();
    void EditMenu();
    void WindowMenu();
    void HelpMenu();
    void addAltForms();
    QMenu *addMenuNamed(const QString &name, const QString &caption);
    QAction *addItem(const QString &menuName, const QString &name, const QString &itemClass,
                     const QString &caption, const QString &shortcut, bool autoEnabled, bool visible = true);
};
