#pragma once
// The update engine's environment as the program runs it: the real services of
// Environment::forThisMachine with modal message boxes, precise QTimers for the window, the
// desktop's browser for release-notes links, and the update window itself.

#include "update/UpdaterEnvironment.h"

namespace UpdaterSetup {

[[nodiscard]] UpdaterEngine::Environment forThisMachine();

} // namespace UpdaterSetup
