#pragma once
// The medium adjustable number field (164 x 70): the unit name right of the arrows, arrows
// that repeat every 50 ms once held for half a second.

#include "widgets/value/AdjNumField.h"

class ControlMedAdjNumField : public AdjNumField {
    Q_OBJECT

public:
    static constexpr int kOwnWidth = 164;
    static constexpr int kOwnHeight = 70;

    explicit ControlMedAdjNumField(QWidget *parent = nullptr, const Blocks::BlockEnvironment &blocks =
                                                                  Blocks::BlockEnvironment::system());
};
