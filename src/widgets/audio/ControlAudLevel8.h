#pragma once
// The audio level strip with eight output buses, "1" to "8" in two columns of four. Buses 5
// to 8 sit on bits 7 to 10 of the assignment word, above Tie and Invert.

#include "widgets/audio/AudLevelStripBase.h"

class ControlAudLevel8 : public AudLevelStripBase {
    Q_OBJECT

public:
    explicit ControlAudLevel8(QWidget *parent = nullptr,
                              const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
};
