/*
 * Shows a control's current value as text the user cannot edit. The constructor builds the box,
 * label and field, Event_Open passes the box and label to a shared opening step, and UpdateDisplay
 * fills the field from the record. Without a record the last display stays.
 */
#include "widgets/value/ControlNumField.h"

#include "device/Glintar.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/ValueText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

ControlNumField::ControlNumField(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this);
    const QFont small = mControlBox->font();

    mUnitLabel = new QLabel(mControlBox);
    mUnitLabel->setObjectName(QStringLiteral("UnitLabel"));
    mUnitLabel->setGeometry(90, 30, 67, 20);
    mUnitLabel->setFont(small);
    ValueWidgets::setLabelColour(mUnitLabel);

    mValueField = new QLineEdit(mControlBox);
    mValueField->setObjectName(QStringLiteral("ValueField"));
    mValueField->setGeometry(19, 30, 65, 22);
    // Read-only still lets the user select and copy the number, which a disabled field would not.
    mValueField->setReadOnly(true);
    mValueField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ValueWidgets::setFieldColours(mValueField);
}

void ControlNumField::Event_Open()
{
    userInput = false;
    ValueWidgets::OpenCaptioned(*this, mControlBox, mUnitLabel);
}

void ControlNumField::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    // The record holds the raw value; its decimal places decide how that becomes text.
    mValueField->setText(ValueText::FormatRaw(record->controlValueCurrent, record->controlDecimalPlaces));
    mControlBox->setEnabled(record->controlEnabled);
}
