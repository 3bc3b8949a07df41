#pragma once
// The panel widget of a list control shown as text only: the control's name as the caption
// of a 164 x 70 frame and, below it, the value-list entry for the current value in a
// read-only field. It sends nothing to the unit.

#include "panel/base/GLControlContainer.h"

class QGroupBox;
class QLineEdit;

class ControlTextBox : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlTextBox(QWidget *parent = nullptr);

    // Caption from the record (only here), then the first refresh.
    void Event_Open() override;
    // The value-list text of the current value (empty, with an error line, when the value lies
    // outside the list) and the enabled state.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QLineEdit *ValueField() const { return mValueField; }

private:
    QGroupBox *mControlBox = nullptr;
    QLineEdit *mValueField = nullptr;
};
