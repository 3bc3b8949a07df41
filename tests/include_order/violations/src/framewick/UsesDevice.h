#pragma once
// Framewick may not use the device link.
#include "device/Glintar.h"
#include "core/Fine.h"
