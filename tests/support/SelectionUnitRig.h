#pragma once
// A unit in the screen-selection role (selectionUnit() on the unit emulator) for the companion-link
// tests: made as discovery makes one, with the given application host and companion link and
// do-nothing panel and firmware services, and started. Header-only: its users link the device
// library and glintar_test_support.

#include "device/CompanionHost.h"
#include "device/Glintar.h"
#include "device/UnitClock.h"
#include "device/UnitHost.h"
#include "support/EmulatedHidBackend.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

namespace GlintarTest {

class SelectionUnitRig {
public:
    // serial: the emulated unit's serial number. host and companion are not owned and must
    // outlive the rig. `unit` is null when the backend did not list the emulated unit.
    SelectionUnitRig(UnitHost &host, CompanionHost &companion, const QByteArray &serial)
        : services(host, panel, firmware, companion, clock)
    {
        UnitDescription d = selectionUnit();
        d.serial = serial;
        emu = backend->addUnit(d);
        unit = unitOn(backend, *emu, services);
        if (unit)
            unit->Startup();
    }
    SelectionUnitRig(const SelectionUnitRig &) = delete;
    SelectionUnitRig &operator=(const SelectionUnitRig &) = delete;

    // Runs the unit's polling steps, 200 at a time, and the event loop until done() holds; false
    // when it does not within ms.
    [[nodiscard]] bool stepUntil(const std::function<bool()> &done, int ms = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 200; ++i)
                    unit->stateMachine().GLCommControl();
                QCoreApplication::processEvents();
                return done();
            },
            ms);
    }
    // Steps until the unit has its Oculet and polls its menus: ready to be shown.
    [[nodiscard]] bool stepUntilReady(int ms = 20000)
    {
        return stepUntil(
            [&] { return unit->myOculet() && unit->stateMachine().commControlState() >= CommState::Refresh; },
            ms);
    }

    NoPanel panel;
    RecordingFirmware firmware; // idle: no update under way
    UnitClock clock;
    TestUnitContext services;
    std::shared_ptr<EmulatedHidBackend> backend = std::make_shared<EmulatedHidBackend>();
    std::shared_ptr<UnitEmulator> emu;
    std::shared_ptr<Glintar> unit;
};

} // namespace GlintarTest
