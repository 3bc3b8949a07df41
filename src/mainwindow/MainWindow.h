#pragma once
// The main window of Glintar Control: the toolbar at the top (hidden on screens 600 pixels high
// or less), the device list down the left edge and the units' panels to its right, under the
// program's menu bar. It follows App's registry (UpdateGLList and friends), refreshes the menu
// items for the selected unit before a menu opens or a shortcut acts, builds the device
// context menu and answers the toolbar. Every secondary window, dialog and message box shown
// while it exists gets its parent window from it (SecondaryWindowParent). Closing it quits the
// program.
//
// One instance, made by App at start-up. GUI thread only, except UpdateGLListItem.

#include "app/MainWindowHost.h"
#include "app/MenuCommandTarget.h"
#include "mainwindow/MainWindowEnvironment.h"

#include <QMainWindow>
#include <memory>
#include <optional>

class App;
class GLListBox;
class GLListDelegate;
class GLListModel;
class Glintar;
class MainMenu;
class MainToolbar;
class QMenu;

// The window's own surface: the grey line along its top, the list and the panels.
class MainSurface final : public QWidget {
    Q_OBJECT

public:
    explicit MainSurface(QWidget *parent = nullptr);

signals:
    void pressed();
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

class MainWindow final : public QMainWindow, public MainWindowHost, public MenuCommandTarget {
    Q_OBJECT

public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 572;
    static constexpr int kMaxHeight = 32000;
    // Width of the device list; a unit's panel starts there.
    static constexpr int kListWidth = 252;
    static constexpr QRgb kSeparatorLine = 0x8F8F8F;

    explicit MainWindow(App &app, MainWindowEnvironment environment = {});
    ~MainWindow() override;

    // Whether the toolbar is shown on a screen of that full height (not the free height).
    [[nodiscard]] static bool ToolbarFitsScreen(int fullScreenHeight) { return fullScreenHeight > 600; }

    // --- MainWindowHost ----------------------------------------------------------------------
    QWidget *window() override { return this; }
    // Rows follow the registry: missing rows added, stale rows removed (logged), sorted; the
    // only unit is selected when none is.
    void UpdateGLList() override;
    // Repaints the unit's row; safe from any thread (the repaint is posted to the GUI thread).
    void UpdateGLListItem(Glintar &unit) override;
    // Removes the unit's first row; the other rows keep their order.
    void RemoveGLListItem(Glintar &unit) override;
    void RemoveAllGLListRows() override;
    // Every tool item of that name, compared without regard to case; unknown names do nothing.
    void EnableToolItem(const QString &name, bool enabled) override;
    void SetToolItemCaption(const QString &name, const QString &caption) override;

    // --- MenuCommandTarget: "CloseWindow" and "MinimizeWindow" ----------------------------------
    bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers, bool &result) override;
    // Whether the window itself answers the item: its own two and the Edit menu's.
    [[nodiscard]] static bool servesMenuCommand(const QString &itemName);

    // Shows the window and raises it to its minimum size when smaller.
    void Show();
    // Places a unit's panel right of the device list, filling the height.
    void EmbedPanel(QWidget *panel);

    // --- controls and items -------------------------------------------------------------------
    [[nodiscard]] MainToolbar *myToolbar() const { return mToolbar; }
    [[nodiscard]] ::GLListBox *GLListBox() const { return mList; }
    [[nodiscard]] GLListModel *GLListModelOf() const { return mModel; }
    [[nodiscard]] GLListDelegate *GLListDelegateOf() const { return mDelegate; }
    [[nodiscard]] MainMenu *mainMenu() const { return mMenu; }
    // The menu-bar item of that name, or nullptr.
    [[nodiscard]] QAction *menuItem(const QString &name) const;

    // --- events ----------------------------------------------------------------------------------
    void Event_Activate();
    void Event_Deactivate();
    // Saves position and size; quits through App unless App is quitting already. Always false.
    bool Event_CancelClose(bool appQuitting);
    // The menu refresh for the selected unit (captions, console visibility, enabling).
    void Event_EnableMenuItems();
    bool Event_MouseDown();
    // A whole refresh as the menus need it before they open or a shortcut acts: items that are
    // not auto-enabled start disabled, the others follow their handlers, then
    // Event_EnableMenuItems.
    void RefreshMenuItems();

    bool _CloseWindow_Action();
    bool _MinimizeWindow_Action();
    void myToolbar_Action(QAction *item);

    void GLListBox_Change();
    void GLListBox_Open();
    void GLListBox_DoubleClick();
    // Builds the device context menu for a request at (x, y) of the list; true when shown.
    bool GLListBox_ConstructContextualMenu(QMenu &root, int x, int y);
    // The sort order of two rows: true when row1 comes first (one strict weak order).
    [[nodiscard]] bool GLListBox_CompareRows(int row1, int row2) const;

    // Whether rows are drawn in their active colours.
    [[nodiscard]] bool rowsActive() const;
    [[nodiscard]] bool darkAppearance() const;

    // Runs the item chosen in the menu bar or the context menu by its name.
    void dispatchItem(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The unit of the list's selected row; nullptr when no row is selected, the row has no tag or
    // its unit is gone.
    [[nodiscard]] std::shared_ptr<Glintar> selectedRowUnit() const;
    void Layout();
    void CreateControls();
    void Constructor();
    void layoutSurface();
    void selectRow(int row);
    [[nodiscard]] qint64 sortOrder() const;
    [[nodiscard]] Qt::KeyboardModifiers choosingModifiers() const;
    // Keyboard.AltKey: the Alt key as the input event being handled holds it.
    [[nodiscard]] bool altInEvent() const;
    [[nodiscard]] bool autoEnabledState(const QString &name) const;
    bool editCommand(const QString &name);

    App &mApp;
    MainWindowEnvironment mServices;
    MainMenu *mMenu = nullptr;
    MainToolbar *mToolbar = nullptr;
    MainSurface *mSurface = nullptr;
    ::GLListBox *mList = nullptr;
    GLListModel *mModel = nullptr;
    GLListDelegate *mDelegate = nullptr;
    QList<QWidget *> mPanels;
    bool mSavedOnQuit = false;
    // The modifiers of the keystroke being handled, from its shortcut-override request to its
    // release: the toolkit's own modifier state may not have taken that keystroke in yet when
    // its shortcut is refreshed and acted on.
    std::optional<Qt::KeyboardModifiers> mKeystroke;
};
