/*
 * Hands the shared strip its four-bus design and adds nothing else.
 */
#include "widgets/audio/ControlAudLevel.h"

ControlAudLevel::ControlAudLevel(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : AudLevelStripBase(Design{4, "AudLevel", false, {1, 3, 2, 4}}, parent, blocks)
{
}
