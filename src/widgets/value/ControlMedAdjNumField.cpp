/*
 * Hands a fixed medium layout to the AdjNumField base and adds no behaviour of its own.
 */
#include "widgets/value/ControlMedAdjNumField.h"

namespace {
AdjNumField::Layout mediumLayout()
{
    AdjNumField::Layout l;
    l.size = QSize(ControlMedAdjNumField::kOwnWidth, ControlMedAdjNumField::kOwnHeight);
    // The field ends at x 70, just before the arrows at 73; the label starts at 92.
    l.valueField = QRect(8, 30, 62, 22);
    l.unitLabel = QRect(92, 30, 67, 20);
    l.unitAlignment = Qt::AlignLeft;
    l.arrows = QPoint(73, 27);
    l.repeatRate = 50;
    return l;
}
} // namespace

ControlMedAdjNumField::ControlMedAdjNumField(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : AdjNumField(mediumLayout(), parent, blocks)
{
}
