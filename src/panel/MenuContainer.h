#pragma once
// A unit's panel view: on the left the list of the unit's visible menus (icon and proper name),
// on the right the page panel with one page per menu, hidden menus included. Choosing a row
// shows that menu's page and makes it the unit's selected menu, whose controls the unit's
// polling then refreshes from the first. The view sends nothing to the unit itself.

#include "device/UnitPanel.h"

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <memory>

class Glintar;
class MenuContainer;

// The menu list: a press only records the row under the pointer, the release selects.
class MenuListBox : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 52;

    explicit MenuListBox(MenuContainer *container);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    MenuContainer *mContainer;
};

class MenuContainer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 830;
    static constexpr int kHeight = 500;

    // Made invisible; the unit sets its owner and the caller places it.
    explicit MenuContainer(QWidget *parent = nullptr);
    ~MenuContainer() override;

    // The unit whose panel this is; a non-owning reference, empty once the unit is gone.
    [[nodiscard]] std::shared_ptr<Glintar> Owner() const { return mOwner.lock(); }
    void setOwner(std::weak_ptr<Glintar> unit) { mOwner = std::move(unit); }

    [[nodiscard]] QStackedWidget *MenuTabPanel() const { return mMenuTabPanel; }
    [[nodiscard]] ::MenuListBox *MenuListBox() const { return mMenuListBox; }

    // Rebuilds the menu list from the owner's menus, leaving hidden menus (display 2) out. When
    // the selected menu has become hidden, selects the first visible one.
    void UpdateDisplay();
    // Selects the row of that menu; nothing when no row has it (hidden or unknown).
    void SelectMenu(qint64 menuNumber);
    // A line along the foot of the page panel, over the pages; an empty text hides it.
    void showNotice(const QString &text);
    [[nodiscard]] QLabel *Notice() const { return mNotice; }

    // Handlers of the list and the page panel.
    void MenuTabPanel_Change();
    void MenuListBox_Change();
    // Records the row at (x, y) in mouseDownRow (-1 for none); true: the press is taken over.
    bool MenuListBox_MouseDown(int x, int y);
    void MenuListBox_MouseUp(int x, int y);
    void MenuListBox_Open();

    // The icon of each row, in row order (a null icon draws none).
    QList<QIcon> menuIcon;
    // Row under the pointer at the last press on the list; -1 outside every row.
    int mouseDownRow = -1;

    // Whether rows are painted in the active style: the application is active and this view's
    // window is its frontmost one. Replaceable so a test can fix the answer.
    std::function<bool(const MenuContainer &)> activeStyle;
    [[nodiscard]] bool isActiveStyle() const;

    // The panel view of a unit (its menuContainer), or nullptr when it has none or another kind.
    [[nodiscard]] static MenuContainer *of(const Glintar &unit);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::weak_ptr<Glintar> mOwner;
    ::MenuListBox *mMenuListBox = nullptr;
    QStackedWidget *mMenuTabPanel = nullptr;
    QLabel *mNotice = nullptr;
};

// What the unit holds as its menuContainer: a handle on the view. The view itself belongs to
// the widget it is placed in; the handle closes it when the unit closes, and deletes it with
// the unit when it is still there.
class MenuContainerPanel : public UnitPanel {
public:
    explicit MenuContainerPanel(MenuContainer *view) : mView(view) {}
    ~MenuContainerPanel() override;

    void close() override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    [[nodiscard]] bool menuTabPanelVisible() const override;
    void showNotice(const QString &text) override;

    [[nodiscard]] MenuContainer *view() const { return mView.data(); }

private:
    QPointer<MenuContainer> mView;
};

// Dark appearance, decided from the palette: Qt 6.4 has no colour-scheme query, so a window
// colour darker than mid-grey counts as dark.
[[nodiscard]] bool isDarkAppearance(const QPalette &palette);
