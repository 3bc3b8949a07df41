#pragma once
// What a unit needs of the secondary windows. The default methods open nothing; the window layer
// implements it and hands it to the units in their UnitContext. Every method runs on the GUI
// thread.
#include "device/UnitWindow.h"
#include <QtGlobal>
#include <memory>

class Glintar;

// The secondary windows and web pages opened for a unit.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Glintar.GetInfo: opens the unit's information window (owner set); the unit keeps it.
    [[nodiscard]] virtual std::shared_ptr<UnitWindow> GetInfo(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // Glintar.OpenConsole: opens the unit's console window; the unit keeps it.
    [[nodiscard]] virtual std::shared_ptr<UnitConsole> OpenConsole(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // Glintar.OpenRenameWindow: the rename window (kept by the application), name filled in.
    virtual void OpenRenameWindow(Glintar &unit) { Q_UNUSED(unit); }
    // Glintar.GetUpdates: opens the maker's support web page.
    virtual void GetUpdates() {}
};
