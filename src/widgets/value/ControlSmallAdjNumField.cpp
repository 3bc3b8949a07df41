/*
 * Hands a fixed narrow layout to the AdjNumField base and adds no behaviour of its own.
 */
#include "widgets/value/ControlSmallAdjNumField.h"

namespace {
AdjNumField::Layout smallLayout()
{
    AdjNumField::Layout l;
    l.size = QSize(ControlSmallAdjNumField::kOwnWidth, ControlSmallAdjNumField::kOwnHeight);
    // The field ends at x 55, before the arrows at 58, and at y 45, where the label beneath takes
    // over.
    l.valueField = QRect(7, 25, 48, 20);
    l.valueFieldPoints = 11;
    l.unitLabel = QRect(6, 44, 48, 20);
    l.unitAlignment = Qt::AlignRight;
    l.arrows = QPoint(58, 21);
    l.repeatRate = 100;
    return l;
}
} // namespace

ControlSmallAdjNumField::ControlSmallAdjNumField(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : AdjNumField(smallLayout(), parent, blocks)
{
}
