#pragma once
// The services a test's units are created with: its stand-ins put into a UnitContext. Pass the
// object itself wherever a UnitContext is asked for; a service not given stays the default.
// Header-only: use it from tests that link the device library.

#include "device/UnitContext.h"

namespace GlintarTest {

class TestUnitContext : public UnitContext {
public:
    TestUnitContext() = default;
    // The stand-ins are not owned and must outlive this object and every unit made with it.
    TestUnitContext(UnitHost &host, PanelBuilder &panel, FirmwareHost &firmware, CompanionHost &companion,
                    UnitClock &clock)
    {
        setHost(&host);
        setPanel(&panel);
        setFirmware(&firmware);
        setCompanion(&companion);
        setClock(&clock);
    }
};

// The context of a test program's units that need no stand-ins of their own: every service the
// default. Lives until the program ends, after every unit.
inline UnitContext &plainContext()
{
    static UnitContext plain;
    return plain;
}

} // namespace GlintarTest
