#pragma once
// Puts a test's stand-ins in as the services a unit finds, and the do-nothing defaults back when it
// goes. Header-only: use it from tests that link the device library.

#include "device/UnitHost.h"

namespace GlintarTest {

class ScopedUnitServices {
public:
    // The stand-ins are not owned and must outlive this object.
    ScopedUnitServices(UnitHost &host, PanelBuilder &panel, FirmwareHost &firmware, CompanionHost &companion,
                       UnitClock &clock)
    {
        UnitServices::setHost(&host);
        UnitServices::setPanel(&panel);
        UnitServices::setFirmware(&firmware);
        UnitServices::setCompanion(&companion);
        UnitServices::setClock(&clock);
    }
    ~ScopedUnitServices()
    {
        UnitServices::setHost(nullptr);
        UnitServices::setPanel(nullptr);
        UnitServices::setFirmware(nullptr);
        UnitServices::setCompanion(nullptr);
        UnitServices::setClock(nullptr);
    }
    ScopedUnitServices(const ScopedUnitServices &) = delete;
    ScopedUnitServices &operator=(const ScopedUnitServices &) = delete;
};

} // namespace GlintarTest
