#pragma once
// What the main window needs of the firmware update: the manual programming of a unit in
// bootloader mode (KBootTool.Start). The firmware update implements it; a main window made
// without one says so in the log when the programming is asked for.
#include <memory>

class Glintar;

class KBootToolHost {
public:
    virtual ~KBootToolHost() = default;
    // KBootTool.Start: opens the manual programming window for the unit.
    virtual void Start(const std::shared_ptr<Glintar> &unit) = 0;
};
