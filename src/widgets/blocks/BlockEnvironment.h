#pragma once
// What the building blocks take their timers and the live input state from. Each widget that
// has blocks is handed one when it is made (the panel builder hands its own down to every widget
// it makes); the program's is system(): QTimer and the GUI's own state. Tests hand in a manual
// clock and pointer state.

#include "widgets/blocks/BlockTimer.h"
#include "widgets/blocks/InputState.h"

namespace Blocks {

struct BlockEnvironment {
    // Not owned; both must outlive every widget made with them.
    TimerSource *timers = nullptr;
    const InputState *input = nullptr;

    // QTimer and the GUI's own state.
    [[nodiscard]] static const BlockEnvironment &system();
};

} // namespace Blocks
