#pragma once
// The behaviour the small and the medium adjustable number fields share: a number field in
// display units with an arrow pair and the unit name inside a group box. Typing a number and
// pressing Return or Enter, or leaving the field, commits it; an arrow click or hold steps the
// value by one raw unit. Each change is clamped to the control's range and queued through
// Glintar::SetControl, exactly once per change.

#include "panel/base/GLControlContainer.h"
#include "widgets/blocks/BlockEnvironment.h"

class QGroupBox;
class QLabel;
class MyUpDown;
class ValueTextField;

class AdjNumField : public GLControlContainer {
    Q_OBJECT

public:
    // Where the children sit and how fast the arrows repeat, per class.
    struct Layout {
        QSize size;
        QRect valueField;
        int valueFieldPoints = 0; // 0: the default size
        QRect unitLabel;
        Qt::Alignment unitAlignment;
        QPoint arrows;
        qint64 repeatRate = 100;
    };

    // Caption, unit name and repeat rate (only here), then the first refresh; nothing without a unit.
    void Event_Open() override;
    // The value text unless the user is editing, and the enabled state in every case.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] ValueTextField *ValueField() const { return mValueField; }
    [[nodiscard]] QLabel *UnitLabel() const { return mUnitLabel; }
    [[nodiscard]] MyUpDown *MyUpDown1() const { return mUpDown; }

    bool ValueField_MouseDown(int x, int y);
    bool ValueField_KeyDown(const QString &key);
    void ValueField_LostFocus();
    void MyUpDown1_ValueChange(int delta);

protected:
    AdjNumField(const Layout &layout, QWidget *parent, const Blocks::BlockEnvironment &blocks);
    ~AdjNumField() override;

private:
    // Read, clamp, show, queue. dropFocus: after a key commit the window's focus is taken
    // (without a second commit); a focus loss leaves the focus where the user put it.
    void commit(bool dropFocus);

    qint64 mRepeatRate;
    QGroupBox *mControlBox = nullptr;
    ValueTextField *mValueField = nullptr;
    QLabel *mUnitLabel = nullptr;
    MyUpDown *mUpDown = nullptr;
};
