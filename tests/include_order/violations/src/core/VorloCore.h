#pragma once
// Angle brackets do not hide a core header reaching up into the application.
#include <app/App.h>
