// A path through src/ itself dodges the check: refused.
#include "src/app/App.h"
