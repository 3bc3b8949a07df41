#pragma once
// The do-it button: a 56 x 70 group box captioned with the control's name, holding a picture
// button with a lamp on it. A press queues the do-it message [1A][n][00][00][00]. The lamp's
// colour is the lamp code of the first character of the value-list entry at the current value
// (codes 0 to 10); other codes, an entry beyond the list or an empty entry keep the colour. A
// control without value list has no lamp: it is hidden for good.

#include "panel/base/GLControlContainer.h"

#include <QColor>

class QGroupBox;
class PictureButton;
class RectangleShape;

class ControlDoIt : public GLControlContainer {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 56;
    static constexpr int kOwnHeight = 70;

    explicit ControlDoIt(QWidget *parent = nullptr);

    void Event_Open() override;
    void UpdateDisplay() override;

    [[nodiscard]] QGroupBox *ControlBox() const { return mControlBox; }
    [[nodiscard]] PictureButton *DoItButton() const { return mButton; }
    [[nodiscard]] RectangleShape *Indicator() const { return mIndicator; }

    void DoItButton_Action();

    // The do-it action every do-it widget shares: one [1A][n][00][00][00] at the end of the
    // widget's unit's queue; nothing without a unit.
    static void DoItAction(const GLControlContainer &widget);

    // The lamp colour last chosen; black until a code of the table arrives.
    QColor indColor{0x00, 0x00, 0x00};

private:
    QGroupBox *mControlBox = nullptr;
    PictureButton *mButton = nullptr;
    RectangleShape *mIndicator = nullptr;
};
