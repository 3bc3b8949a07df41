#pragma once
// The audio level strip with two output buses ("Ch 1", "Ch 2"), for the models that have only two.

#include "widgets/audio/AudLevelStripBase.h"

class ControlAudLevel2 : public AudLevelStripBase {
    Q_OBJECT

public:
    explicit ControlAudLevel2(QWidget *parent = nullptr,
                              const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
};
