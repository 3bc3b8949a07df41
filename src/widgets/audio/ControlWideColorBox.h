#pragma once
// The colour lamp: a 120 x 70 group box with the control's unit text and a round lamp whose
// colour stands for the control's raw value, codes 0 to 10 (no decimal scaling). A value
// outside the table keeps the colour shown. Display only: it sends nothing and takes no input.
// The panel places it in a 164-wide slot; the box stays 120 wide at its left.

#include "panel/base/GLControlContainer.h"

#include <QColor>

class QGroupBox;
class QLabel;
class OvalShape;

class ControlWideColorBox : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 120;
    static constexpr int kOwnHeight = 70;

    explicit ControlWideColorBox(QWidget *parent = nullptr);

    // Caption and unit text from the record (taken only here), then the first display.
    void Event_Open() override;
    // The box's enabled state, and the lamp from the raw value. Never reads controlDisplay.
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] QLabel *UnitLabel() const { return mUnitLabel; }
    [[nodiscard]] OvalShape *Indicator() const { return mIndicator; }

    // The lamp's colour: the colour of value 0 until a value of the table arrives.
    QColor indColor{0xE3, 0xE3, 0xE3};

private:
    QGroupBox *mControlBox = nullptr;
    QLabel *mUnitLabel = nullptr;
    OvalShape *mIndicator = nullptr;
};
