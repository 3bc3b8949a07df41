#pragma once
// A core header that reaches up into the application: the check must refuse it.
#include "app/App.h"
#include "core/Fine.h"
