/*
 * Builds a captioned box around a read-only field and fills both from the control's record.
 * Opening sets the caption once, then runs the same display step that later refreshes use. Without
 * a record, either call leaves the widget as it was.
 */
#include "widgets/audio/ControlTextIndicator.h"

#include "core/gui/PlainText.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/DisplayState.h"

#include <QGroupBox>
#include <QLineEdit>

ControlTextIndicator::ControlTextIndicator(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox =
        ValueWidgets::makeControlBox(this, QStringLiteral("TextIndicator"), QSize(kOwnWidth, kOwnHeight));

    // Read-only and without a length limit: the unit's text is shown whole, however long.
    mField = new QLineEdit(mControlBox);
    mField->setObjectName(QStringLiteral("ControlStringField"));
    mField->setGeometry(8, 30, 149, 22);
    mField->setReadOnly(true);
    QPalette pal = mField->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    mField->setPalette(pal);
}

void ControlTextIndicator::Event_Open()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    showText(record->controlString);
    UpdateDisplay();
}

void ControlTextIndicator::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setEnabled(record->controlEnabled);
    showText(record->controlString);
    // Must come last: states 0 to 2 override the enabled state just taken from controlEnabled, so
    // a record with controlEnabled true and state 1 ends up disabled.
    Blocks::ShowDisplayState(*this, *mControlBox, record->controlDisplay);
}

void ControlTextIndicator::showText(const QString &text)
{
    mField->setText(text);
    // A text wider than the field shows from its start.
    mField->setCursorPosition(0);
}
