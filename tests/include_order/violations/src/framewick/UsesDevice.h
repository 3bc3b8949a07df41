#pragma once
// Framewick may not use the device link.
#include "core/Fine.h"
#include "device/Glintar.h"
