#pragma once
// The panel widget of a unit's ordinary numeric control: a framed 510 x 70 row with the
// control's name as caption, a "Default" button, a slider in raw device values with the
// default marked under it, a value field in display units, an arrow pair and the unit name.
// Every edit that takes effect (typed value committed, slider moved by the user, arrow step,
// "Default") queues one set-value message through Glintar::SetControl; the display follows
// the unit's answer through UpdateDisplay.

#include "panel/base/GLControlContainer.h"
#include "widgets/blocks/BlockEnvironment.h"

class QGroupBox;
class QPainter;
class QLabel;
class QPushButton;
class MyUpDown;
class UltimateSlider;
class ValueTextField;

class ControlSlider : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 510;
    static constexpr int kOwnHeight = 70;

    explicit ControlSlider(QWidget *parent = nullptr,
                           const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
    ~ControlSlider() override;

    // Takes the record, sets caption, slider range and unit name (only here), then refreshes.
    void Event_Open() override;
    // Enabled state and slider position from the record; the field's text too unless the user
    // is editing (userInput). Sends nothing.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QPushButton *DefaultButton() const { return mDefaultButton; }
    [[nodiscard]] ValueTextField *ValueField() const { return mValueField; }
    [[nodiscard]] QLabel *UnitLabel() const { return mUnitLabel; }
    [[nodiscard]] UltimateSlider *mySlider() const { return mSlider; }
    [[nodiscard]] MyUpDown *MyUpDownAdj() const { return mUpDown; }

    // The handlers of the children's events.
    void DefaultButton_Action();
    void ValueField_LostFocus();
    bool ValueField_MouseDown(int x, int y);
    bool ValueField_KeyDown(const QString &key);
    void mySlider_ValueChanged(int initialValue, int source);
    bool mySlider_MouseDown(int x, int y);
    void mySlider_ChangeFinished(bool changed, int initialValue, bool releasedOutside, int source);
    bool mySlider_MouseWheel(int x, int y, int deltaX, int deltaY);
    void MyUpDownAdj_ValueChange(int direction);
    void MyUpDownAdj_Open();

    // Where the default mark and its two ticks are drawn for the current record: x of the left
    // tick, of the right tick, and of the mark (nullopt when minimum equals maximum).
    struct DefaultMark {
        int left = 0;
        int right = 0;
        bool hasMark = false;
        int mark = 0;
    };
    [[nodiscard]] DefaultMark defaultMark() const;

    // Draws the default mark and its ticks (in this widget's coordinates); nothing while the
    // group box is hidden. Runs at every paint, beneath the slider and the other children.
    void Event_Paint(QPainter &painter) const;

private:
    // Reading the field, clamping, showing, committing: the steps several handlers share.
    void commitField();
    void showRaw(qint64 raw);
    void send(qint64 raw);

    QGroupBox *mControlBox = nullptr;
    QPushButton *mDefaultButton = nullptr;
    ValueTextField *mValueField = nullptr;
    QLabel *mUnitLabel = nullptr;
    UltimateSlider *mSlider = nullptr;
    MyUpDown *mUpDown = nullptr;
    QWidget *mMarkLayer = nullptr;
};
