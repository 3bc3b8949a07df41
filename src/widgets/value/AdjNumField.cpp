/*
 * Shows a unit's control value as editable text and turns typing and arrow clicks into queued
 * SetControl calls. Event_Open fills in what depends on the record, then UpdateDisplay copies the
 * record's raw value into the field on each refresh. In the other direction, Return, Enter and a
 * focus loss meet in commit, while arrow steps send through their own callback. The shared
 * userInput flag keeps a refresh from overwriting text being edited.
 */
#include "widgets/value/AdjNumField.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "device/Glintar.h"
#include "widgets/blocks/ArrowStep.h"
#include "widgets/blocks/ControlBox.h"
#include "widgets/blocks/MyUpDown.h"
#include "widgets/blocks/ValueFieldSteps.h"
#include "widgets/blocks/ValueTextField.h"
#include "widgets/value/ValueRange.h"

#include <QGroupBox>
#include <QLabel>

AdjNumField::AdjNumField(const Layout &layout, QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : GLControlContainer(parent), mRepeatRate(layout.repeatRate)
{
    resize(layout.size);
    setFocusPolicy(Qt::NoFocus);

    mControlBox = ValueWidgets::makeControlBox(this, QString(), layout.size);
    const QFont small = mControlBox->font();

    mValueField = new ValueTextField(mControlBox);
    mValueField->setObjectName(QStringLiteral("ValueField"));
    mValueField->setGeometry(layout.valueField);
    mValueField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (layout.valueFieldPoints > 0) {
        QFont f = mValueField->font();
        DesignFont::setSize(f, layout.valueFieldPoints);
        mValueField->setFont(f);
    }
    ValueWidgets::setFieldColours(mValueField);

    mUnitLabel = new QLabel(mControlBox);
    mUnitLabel->setObjectName(QStringLiteral("UnitLabel"));
    mUnitLabel->setGeometry(layout.unitLabel);
    mUnitLabel->setAlignment(layout.unitAlignment | Qt::AlignVCenter);
    mUnitLabel->setFont(small);
    ValueWidgets::setLabelColour(mUnitLabel);

    mUpDown = new MyUpDown(mControlBox, blocks);
    mUpDown->setObjectName(QStringLiteral("MyUpDown1"));
    mUpDown->move(layout.arrows);

    // Unlike the two connections below, Qt does not cut these callbacks when this object dies;
    // they hold a bare this until detach clears them.
    mValueField->MouseDownHandler = [this](int x, int y) { return ValueField_MouseDown(x, y); };
    mValueField->KeyDownHandler = [this](const QString &key) { return ValueField_KeyDown(key); };
    connect(mValueField, &ValueTextField::LostFocus, this, &AdjNumField::ValueField_LostFocus);
    connect(mUpDown, &MyUpDown::ValueChange, this, &AdjNumField::MyUpDown1_ValueChange);
}

AdjNumField::~AdjNumField()
{
    // Must happen in this body: the child widgets are deleted later, in the QWidget destructor,
    // when this class's members are already gone.
    mValueField->detach(this);
}

void AdjNumField::Event_Open()
{
    const GLControlPtr record = control();
    if (!owner() || !record)
        return;
    // Cleared before UpdateDisplay, which would otherwise leave the old text standing.
    userInput = false;
    mControlBox->setTitle(PlainText::caption(record->controlName));
    PlainText::setLabel(mUnitLabel, record->controlUnitName);
    mUpDown->repeatRate = mRepeatRate;
    ValueWidgets::NoteRange(*owner(), *record);
    UpdateDisplay();
}

void AdjNumField::UpdateDisplay()
{
    const GLControlPtr record = control();
    if (!record)
        return;
    if (!userInput)
        mValueField->showRaw(record->controlValueCurrent, record->controlDecimalPlaces);
    // Outside the userInput test, so a control can be disabled in mid-edit.
    mControlBox->setEnabled(record->controlEnabled);
}

// Returning false lets the press go on to the line edit, which places the cursor.
bool AdjNumField::ValueField_MouseDown(int, int)
{
    userInput = true;
    return false;
}

void AdjNumField::commit(bool dropFocus)
{
    const std::shared_ptr<Glintar> unit = owner();
    const GLControlPtr record = control();
    if (!unit || !record)
        return;
    const int d = record->controlDecimalPlaces;
    // With one decimal place and a range of 0 to 100, "12.39" reads as 123, is clamped to 100 and
    // shows as "10".
    const qint64 raw =
        ValueText::Clamp(mValueField->readRaw(d), record->controlValueMin, record->controlValueMax);
    mValueField->showRaw(raw, d);
    if (dropFocus)
        ValueTextField::DropWindowFocus(this);
    // Cleared before the send, so a refresh that follows can show the record's value again.
    userInput = false;
    unit->SetControl(int(controlNumber), QVariant(raw), QVariant(record->controlString), 0);
}

bool AdjNumField::ValueField_KeyDown(const QString &key)
{
    if (!ValueWidgets::IsCommitKey(key))
        return false;
    commit(true);
    return true;
}

void AdjNumField::ValueField_LostFocus()
{
    ValueWidgets::CommitOnLostFocus(*this, [this] { commit(false); });
}

void AdjNumField::MyUpDown1_ValueChange(int delta)
{
    const std::shared_ptr<Glintar> unit = owner();
    if (!unit)
        return;
    // The callback holds unit by reference, so it must run before this method returns and must not
    // be stored.
    ValueWidgets::ArrowStep(*this, *mValueField, delta, [this, &unit](qint64 raw) {
        unit->SetControl(int(controlNumber), QVariant(raw), QVariant(control()->controlString), 0);
    });
}
