#pragma once
// The panel widget of a read-only number: a 164 x 70 group box with the control's value in
// display units in a read-only field and its unit name beside it. It sends nothing.

#include "panel/base/GLControlContainer.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class ControlNumField : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlNumField(QWidget *parent = nullptr);

    void Event_Open() override;
    // The value text (ValueText::FormatRaw) and the enabled state, on every call.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QLabel *UnitLabel() const { return mUnitLabel; }
    [[nodiscard]] QLineEdit *ValueField() const { return mValueField; }

private:
    QGroupBox *mControlBox = nullptr;
    QLabel *mUnitLabel = nullptr;
    QLineEdit *mValueField = nullptr;
};
