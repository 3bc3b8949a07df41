/*
 * Builds one shared timer source and input state on the first call to system().
 */
#include "widgets/blocks/BlockEnvironment.h"

namespace Blocks {

const BlockEnvironment &BlockEnvironment::system()
{
    static QtTimerSource timers;
    static SystemInputState input;
    static const BlockEnvironment services{&timers, &input};
    return services;
}

} // namespace Blocks
