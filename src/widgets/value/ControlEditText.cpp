/*
 * Keeps a text field and the control's record in step in both directions. A press or focus sets
 * userInput, which stops UpdateDisplay from replacing the field's text; Return, Enter or loss of
 * focus commits the text and clears the flag. Both ways of committing meet in commit(), which
 * stores and sends only a changed text.
 */
#include "widgets/value/ControlEditText.h"

#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/DisplayState.h"
#include "widgets/blocks/ValueTextField.h"

#include <QGroupBox>

ControlEditText::ControlEditText(QWidget *parent) : GLControlContainer(parent)
{
    resize(kOwnWidth, kOwnHeight);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this);

    mField = new ValueTextField(mControlBox);
    mField->setObjectName(QStringLiteral("ControlStringField"));
    mField->setGeometry(8, 30, 149, 22);
    mField->typingLimit = kTypingLimit;
    // Setting the colours without a colour group covers the disabled state too, so the field stays
    // black on white in both.
    QPalette pal = mField->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    mField->setPalette(pal);

    mField->KeyDownHandler = [this](const QString &key) { return ControlStringField_KeyDown(key); };
    mField->MouseDownHandler = [this](int x, int y) { return ControlStringField_MouseDown(x, y); };
    connect(mField, &ValueTextField::LostFocus, this, &ControlEditText::ControlStringField_LostFocus);
    connect(mField, &ValueTextField::GotFocus, this, &ControlEditText::ControlStringField_GotFocus);
}

ControlEditText::~ControlEditText()
{
    // The field is deleted later, by the QWidget base, and its handlers call into this object, so
    // it is detached while this object is still whole.
    mField->detach(this);
}

void ControlEditText::Event_Open()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    mField->setText(record->controlString);
    UpdateDisplay();
}

void ControlEditText::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    Blocks::ShowDisplayState(*this, *mControlBox, record->controlDisplay);
    if (!userInput)
        mField->setText(record->controlString);
}

void ControlEditText::commit()
{
    const std::shared_ptr<Glintar> unit = owner();
    const GLControlPtr record = control();
    if (!unit || !record)
        return;
    const QString text = mField->text();
    // With "Pump" stored, typing "PUMP" sends nothing and the record keeps its own spelling.
    if (record->controlString.compare(text, Qt::CaseInsensitive) == 0)
        return;
    // Stored before it is sent; SetControl cuts a text longer than the message holds at a
    // character boundary.
    record->controlString = text;
    unit->SetControl(int(controlNumber), QVariant(), QVariant(text), 0);
}

bool ControlEditText::ControlStringField_KeyDown(const QString &key)
{
    if (key != QString(QChar(13)) && key != QString(QChar(3)))
        return false;
    // If dropping the focus raises LostFocus at once, that handler commits first; the commit below
    // then finds the stored text equal and sends nothing more.
    ValueTextField::DropWindowFocus(this);
    commit();
    userInput = false;
    return true;
}

void ControlEditText::ControlStringField_LostFocus()
{
    const std::shared_ptr<Glintar> unit = owner();
    // Leaving here keeps userInput set, so later refreshes do not overwrite the text that was not
    // committed.
    if (!unit || unit->stateMachine().connection().glintarStatus != 0)
        return;
    userInput = false;
    commit();
}

bool ControlEditText::ControlStringField_MouseDown(int, int)
{
    userInput = true;
    return false;
}

void ControlEditText::ControlStringField_GotFocus()
{
    userInput = true;
}
