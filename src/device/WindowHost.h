#pragma once
// What a unit needs of the secondary windows. The window layer implements it and hands it to the
// units in their UnitContext, which holds the default (opens nothing, says so) for a unit made
// without one. Every method runs on the GUI thread.
#include "device/UnitWindow.h"
#include <memory>

class Glintar;

// The secondary windows and web pages opened for a unit.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Glintar.GetInfo: opens the unit's information window (owner set); the unit keeps it.
    [[nodiscard]] virtual std::shared_ptr<UnitWindow> GetInfo(Glintar &unit) = 0;
    // Glintar.OpenConsole: opens the unit's console window; the unit keeps it.
    [[nodiscard]] virtual std::shared_ptr<UnitConsole> OpenConsole(Glintar &unit) = 0;
    // Glintar.OpenRenameWindow: the rename window (kept by the application), name filled in.
    virtual void OpenRenameWindow(Glintar &unit) = 0;
    // Glintar.GetUpdates: opens the maker's support web page.
    virtual void GetUpdates() = 0;
};
