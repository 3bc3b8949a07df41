#pragma once
// The value field's steps, the same in every widget that shows a control's value in a field the
// user can type into, beside a slider or fader: showing a raw value, sending one, and committing
// what was typed (on Return or Enter whatever the unit's state, on losing the focus only while
// the unit runs). The widget is a GLControlContainer: its control() record, owner() unit,
// controlNumber and userInput flag.

#include "device/Glintar.h"
#include "widgets/blocks/ValueText.h"
#include "widgets/blocks/ValueTextField.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace ValueWidgets {

// Shows raw in the field in the record's decimal places; nothing without a record.
template <typename Widget> void ShowRaw(const Widget &widget, ValueTextField &field, qint64 raw)
{
    if (const auto record = widget.control())
        field.showRaw(raw, record->controlDecimalPlaces);
}

// Queues raw as the control's new value with `flag`, the record's string beside it; nothing
// without a unit or a record.
template <typename Widget> void SendValue(const Widget &widget, qint64 raw, int flag)
{
    const auto unit = widget.owner();
    const auto record = widget.control();
    if (!unit || !record)
        return;
    unit->SetControl(int(widget.controlNumber), QVariant(raw), QVariant(record->controlString), flag);
}

// The typed value, clamped to the record's range: moved to the slider by move(raw), shown, the
// field given back to the unit's answers (userInput false), sent by send(raw). Nothing without
// a record.
template <typename Widget, typename Move, typename Send>
void CommitField(Widget &widget, ValueTextField &field, Move &&move, Send &&send)
{
    const auto record = widget.control();
    if (!record)
        return;
    qint64 raw = field.readRaw(record->controlDecimalPlaces);
    raw = ValueText::Clamp(raw, record->controlValueMin, record->controlValueMax);
    move(raw);
    ShowRaw(widget, field, raw);
    widget.userInput = false;
    send(raw);
}

// ValueField_LostFocus: commit() runs only while the unit runs (glintarStatus 0).
template <typename Widget, typename Commit> void CommitOnLostFocus(const Widget &widget, Commit &&commit)
{
    const auto unit = widget.owner();
    if (!unit || unit->stateMachine().connection().glintarStatus != 0)
        return;
    commit();
}

// Return (13) or Enter (3): the keys that commit a typed value.
[[nodiscard]] inline bool IsCommitKey(const QString &key)
{
    return key == QString(QChar(13)) || key == QString(QChar(3));
}

// ValueField_KeyDown: Return or Enter commits whatever the unit's state and takes the keyboard
// focus from the window; true when the key was one of them.
template <typename Widget, typename Commit>
bool CommitOnKey(Widget &widget, const QString &key, Commit &&commit)
{
    if (!IsCommitKey(key))
        return false;
    commit();
    ValueTextField::DropWindowFocus(&widget);
    return true;
}

} // namespace ValueWidgets
