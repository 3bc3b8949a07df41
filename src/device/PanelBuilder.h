#pragma once
// What a unit needs of the panel layer. The panel layer implements it and hands it to the units
// in their UnitContext, which holds the default (no panel, says so) for a unit made without one.
// Every method runs on the GUI thread.
#include "device/UnitPanel.h"
#include <memory>

class Glintar;

// The panel layer: makes, builds and shows a unit's panel.
class PanelBuilder {
public:
    virtual ~PanelBuilder() = default;
    // Makes the unit's MenuContainer, owned by the unit: embedded in the main window at
    // x = the device list's width, y = 0, its own width, the main window's height, locked to all
    // four sides, invisible. nullptr where there is no window (the unit then has no panel).
    [[nodiscard]] virtual std::shared_ptr<UnitPanel> CreateMenuContainer(Glintar &unit) = 0;
    // Glintar.BuildInterface: builds the panel from GLMenus / GLControls, then sets
    // interfaceStatus 1, repaints the row and calls Selected(true) for the selected unit.
    virtual void BuildInterface(Glintar &unit) = 0;
    // Glintar.Selected: hides or shows the unit's panel (see the panel layer).
    virtual void Selected(Glintar &unit, bool selected) = 0;
};
