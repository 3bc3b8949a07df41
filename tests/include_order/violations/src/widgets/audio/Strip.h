#pragma once
#include "widgets/blocks/Block.h"
