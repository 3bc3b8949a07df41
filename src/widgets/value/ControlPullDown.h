#pragma once
// The panel widget of a list control: a 164 x 70 group box with a pop-up list of the
// control's value texts, the selected row being the current value. A row picked by the user
// queues a ready set-value entry; the display follows the unit's answer.
//
// A press on the pop-up marks an edit in progress (userInput), during which refreshes are
// skipped. When the list closes without a new pick (dismissed, or the same row picked), the
// edit ends there, so the widget again follows the unit's value and enabled state.
//
// QComboBox closes its list before it sets the picked row, so the close cannot tell a
// dismissal from a pick. The close ends the edit at once (a dismissal shows the unit's state
// without delay) but leaves the pick a window until control returns to the event loop: a
// row change that arrives in that window, from the same user action, is still the user's.

#include "panel/base/GLControlContainer.h"

#include <QComboBox>
#include <functional>

class QGroupBox;

// The pop-up list of the widget: reports its presses and the closing of its list.
class PullDownMenu : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool(int x, int y)> MouseDownHandler;
    void hidePopup() override;

signals:
    void listClosed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // A wheel turn over the list would change the row without a press; the panel scrolls instead.
    void wheelEvent(QWheelEvent *event) override;
};

class ControlPullDown : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlPullDown(QWidget *parent = nullptr);

    // Caption and rows from the record (only here), then the first refresh. Nothing without a unit.
    void Event_Open() override;
    // Selects the current value's row (none for a value that names no row) and sets the
    // enabled state; skipped entirely while the user is picking.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] PullDownMenu *PopupMenu() const { return mPopupMenu; }

    // Queues the picked row as the control's new value, for a change that followed a press.
    void PopupMenu_Change();
    bool PopupMenu_MouseDown(int x, int y);
    // The list closed: an edit that picked nothing new ends here.
    void PopupMenu_Closed();

private:
    QGroupBox *mControlBox = nullptr;
    PullDownMenu *mPopupMenu = nullptr;
    // Set by the close of a list opened by a press, cleared when the event loop runs next, by
    // a refresh or by a queued change: the row change that follows the close is a pick.
    bool mPickMayFollow = false;
};
