#pragma once
// The building blocks lie below the widget families: fine.
#include "widgets/blocks/Block.h"
// Two widget families share a layer and never reach each other.
#include "widgets/audio/Strip.h"
