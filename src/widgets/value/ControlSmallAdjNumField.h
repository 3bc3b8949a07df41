#pragma once
// The narrow adjustable number field (79 x 70): the unit name under the field, arrows that
// repeat every 100 ms once held for half a second.

#include "widgets/value/AdjNumField.h"

class ControlSmallAdjNumField : public AdjNumField {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 79;
    static constexpr int kOwnHeight = 70;

    explicit ControlSmallAdjNumField(QWidget *parent = nullptr, const Blocks::BlockEnvironment &blocks =
                                                                    Blocks::BlockEnvironment::system());
};
