#pragma once
// The captioned frame every control widget draws its parts in.

#include <QSize>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace ValueWidgets {

// A "ControlBox" group box at the parent's origin, captioned with title, in a 10-point font.
// Most widgets are 164 x 70; the others pass their own size.
QGroupBox *makeControlBox(QWidget *parent, const QString &title = QString(), QSize size = QSize(164, 70));

// Black text on white in a value field, whatever the system's appearance.
void setFieldColours(QWidget *field);
// Black text on a label (a unit label), whatever the system's appearance.
void setLabelColour(QWidget *label);

// The control's name as the box's caption and its unit name on the unit label, both shown
// literally.
void showCaptions(QGroupBox *box, QLabel *unitLabel, const QString &controlName, const QString &unitName);

// Event_Open of a widget whose box and unit label are captioned from its record, then the first
// display (widget.UpdateDisplay()); nothing without a record.
template <typename Widget> void OpenCaptioned(Widget &widget, QGroupBox *box, QLabel *unitLabel)
{
    if (const auto record = widget.control()) {
        showCaptions(box, unitLabel, record->controlName, record->controlUnitName);
        widget.UpdateDisplay();
    }
}

} // namespace ValueWidgets
