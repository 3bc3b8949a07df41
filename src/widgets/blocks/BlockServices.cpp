/*
 * Hands out one program-wide pair of timer source and input state, made on first call.
 */
#include "widgets/blocks/BlockServices.h"

namespace Blocks {

const BlockServices &BlockServices::system()
{
    static QtTimerSource timers;
    static SystemInputState input;
    static const BlockServices services{&timers, &input};
    return services;
}

} // namespace Blocks
