#pragma once
// The panel widget of an on/off control: a 164 x 70 group box with a check box. A click
// never changes the box by itself: it queues a ready set-value entry asking the unit for the
// opposite of the state shown, and the box follows the unit's answer.

#include "panel/base/GLControlContainer.h"

#include <QCheckBox>

class QGroupBox;

// The check box of the widget: presses and releases (and the space bar) go to the widget's
// handlers instead of toggling the box.
class ClaimedCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    std::function<bool(int x, int y)> MouseDownHandler;
    std::function<void(int x, int y)> MouseUpHandler;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool mClaimed = false;
};

class ControlCheckBox : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlCheckBox(QWidget *parent = nullptr);

    // Captions from the record (only here), then the first refresh.
    void Event_Open() override;
    // Enabled state and tick (ticked for any value other than 0) from the record.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] ClaimedCheckBox *CheckBox() const { return mCheckBox; }

    bool CheckBox_MouseDown(int x, int y);
    // Queues the control's new value: 1 when it was shown unticked, 0 when ticked.
    void CheckBox_MouseUp(int x, int y);

private:
    QGroupBox *mControlBox = nullptr;
    ClaimedCheckBox *mCheckBox = nullptr;
};
