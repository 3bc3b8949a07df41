#pragma once
// The audio level strip with four output buses, "Ch 1" to "Ch 4" in one column. Its toggles
// are made in the order 1, 3, 2, 4; each still stands at its own bus's place.

#include "widgets/audio/AudLevelStripBase.h"

class ControlAudLevel : public AudLevelStripBase {
    Q_OBJECT

public:
    explicit ControlAudLevel(QWidget *parent = nullptr,
                             const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
};
