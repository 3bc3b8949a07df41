/*
 * Hands the shared strip a two-bus design, toggles made in bus order.
 */
#include "widgets/audio/ControlAudLevel2.h"

ControlAudLevel2::ControlAudLevel2(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : AudLevelStripBase(Design{2, "AudLevel", false, {1, 2}}, parent, blocks)
{
}
