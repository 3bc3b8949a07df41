/*
 * Hands the shared strip the eight-bus design, whose flag selects the two-column layout.
 */
#include "widgets/audio/ControlAudLevel8.h"

ControlAudLevel8::ControlAudLevel8(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : AudLevelStripBase(Design{8, "AudLevel8", true, {1, 2, 3, 4, 5, 6, 7, 8}}, parent, blocks)
{
}
