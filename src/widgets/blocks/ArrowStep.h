#pragma once
// The step of a value widget's arrow pair, the same in every widget that has a value field and
// an arrow pair: from what the field shows now (a typed, uncommitted number included, not the
// record's value), one raw unit up or down, clamped to the control's range, and sent. The field
// and the slider wait for the unit's answer.

#include "widgets/blocks/ValueText.h"
#include "widgets/blocks/ValueTextField.h"

#include <QtGlobal>

namespace ValueWidgets {

// widget: the control widget (its control() record and its userInput flag); field: its value
// field; direction: 1 up, anything else down (ValueText::Step). send(raw) queues the value; it
// runs with widget.userInput set, so an answer that arrives meanwhile leaves the field alone, and
// userInput is false afterwards. Nothing at all without a record.
template <typename Widget, typename Send>
void ArrowStep(Widget &widget, const ValueTextField &field, int direction, Send &&send)
{
    const auto record = widget.control();
    if (!record)
        return;
    widget.userInput = true;
    qint64 raw = field.readRaw(record->controlDecimalPlaces);
    raw = ValueText::Step(raw, direction);
    raw = ValueText::Clamp(raw, record->controlValueMin, record->controlValueMax);
    send(raw);
    widget.userInput = false;
}

} // namespace ValueWidgets
