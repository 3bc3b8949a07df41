/*
 * Builds a titled box around a read-only line and fills it from the control's record and its unit.
 * Opening sets the title and then refreshes; later refreshes touch just the text and the enabled
 * state.
 */
#include "widgets/value/ControlTextBox.h"

#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/blocks/ControlBox.h"

#include <QGroupBox>
#include <QLineEdit>

ControlTextBox::ControlTextBox(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QStringLiteral("TextBox"));

    mValueField = new QLineEdit(mControlBox);
    mValueField->setObjectName(QStringLiteral("ValueField"));
    mValueField->setGeometry(8, 30, 149, 22);
    mValueField->setReadOnly(true);
    // Setting a role without naming a colour group covers the disabled group too, so the text
    // stays black on white when the box is disabled.
    QPalette pal = mValueField->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    mValueField->setPalette(pal);
}

void ControlTextBox::Event_Open()
{
    const GLControlPtr record = control();
    if (record)
        mControlBox->setTitle(PlainText::caption(record->controlName));
    UpdateDisplay();
}

void ControlTextBox::UpdateDisplay()
{
    // Without a unit there is nothing to look the value up in, so the last text and state stay.
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit)
        return;
    mValueField->setText(unit->GetControlString(int(controlNumber)));
    const GLControlPtr record = control();
    if (record)
        mControlBox->setEnabled(record->controlEnabled);
}
