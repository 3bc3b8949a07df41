/*
 * Shows one push button with a coloured indicator on it, and sends the unit a "do it" for this
 * control when the button is released inside its bounds. Opening sets the caption and runs the
 * first display; each display update then derives the indicator's colour from the record's current
 * list entry.
 */
#include "widgets/action/ControlDoIt.h"

#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "platform/picturebutton/PictureButton.h"
#include "widgets/blocks/ButtonFace.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/LampColors.h"
#include "widgets/blocks/RectangleShape.h"

#include <QGroupBox>

ControlDoIt::ControlDoIt(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QStringLiteral("TextBox"), QSize(kOwnWidth, kOwnHeight));

    mButton = new PictureButton(mControlBox);
    mButton->setObjectName(QStringLiteral("DoItButton"));
    mButton->setGeometry(9, 22, 38, 38);
    mButton->setIcon(ButtonFace::forSize(QSize(38, 38)));
    mButton->setIconSize(QSize(38, 38));

    // Centred on the button (16, 29 in the widget, 24 x 24); a press on it is the button's.
    mIndicator = new RectangleShape(mButton);
    mIndicator->setObjectName(QStringLiteral("Indicator"));
    // Relative to the button, which is the parent: 7, 7, leaving 7 pixels on each side of 24
    // within 38.
    mIndicator->setGeometry(16 - 9, 29 - 22, 24, 24);
    mIndicator->setFillColor(QColor(0x00, 0x00, 0x00));
    mIndicator->TopLeftColor = QColor(0x2B, 0x2A, 0x2A);
    mIndicator->BottomRightColor = QColor(0x9C, 0x9C, 0x9C);
    mIndicator->BorderWidth = 1;

    mButton->MouseDownHandler = [](int, int) { return true; };
    mButton->MouseUpHandler = [this](int x, int y) {
        if (mButton->rect().contains(x, y))
            DoItButton_Action();
    };
}

// Uses only the owner and control number of the widget passed in, so it works for any control
// container, not just this class.
void ControlDoIt::DoItAction(const GLControlContainer &widget)
{
    const std::shared_ptr<Glintar> unit = widget.owner();
    if (!unit)
        return;
    // A press shows nothing to undo when it is refused; the queue logs the refusal.
    (void)unit->sendDoIt(widget.controlNumber);
}

void ControlDoIt::Event_Open()
{
    if (!owner())
        return;
    userInput = false;
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    UpdateDisplay();
}

void ControlDoIt::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    const QStringList &list = record->controlValueList;
    if (list.isEmpty()) {
        mIndicator->hide();
    } else {
        const qsizetype index = record->controlValueCurrent;
        // No entry at that index, or an empty one: no code, the colour stays.
        if (index >= 0 && index < list.size() && !list.at(index).isEmpty()) {
            // The code is the entry's first character: with "R1" and "G2" and index 1 it is "G". A
            // code without a colour leaves indColor as the last update set it.
            if (const auto colour = LampColors::forCode(list.at(index).at(0).unicode()))
                indColor = *colour;
        }
    }
    mIndicator->setFillColor(indColor);
}

void ControlDoIt::DoItButton_Action()
{
    DoItAction(*this);
}
