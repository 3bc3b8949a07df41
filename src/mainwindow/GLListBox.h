#pragma once
// The device list control: one column of 52-pixel rows, one selected row at a time that a
// click outside the rows does not clear, a vertical scroll bar only when needed, no frame. Its
// rows are drawn by the main window's row drawing; its context-menu request and double-click
// go to the main window.

#include <QListView>
#include <functional>

class QMenu;

class GLListBox final : public QListView {
    Q_OBJECT

public:
    static constexpr int kWidth = 252;
    static constexpr int kRowHeight = 52;

    explicit GLListBox(QWidget *parent = nullptr);

    // Builds the context menu into the empty root for a request at (x, y) of the list; true
    // when the menu is to be shown.
    using MenuBuilder = std::function<bool(QMenu &root, int x, int y)>;
    void setContextMenuBuilder(MenuBuilder builder) { mMenuBuilder = std::move(builder); }

    // The selected row, -1 when none.
    [[nodiscard]] int selectedRow() const;
    // The row at (x, y) of the viewport, -1 below the last row.
    [[nodiscard]] int rowAt(int x, int y) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const override;

private:
    MenuBuilder mMenuBuilder;
};
