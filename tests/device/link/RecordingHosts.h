#pragma once
// The link tests' fixture: the recording stand-ins of the test support given to every unit it makes,
// a capture of the log, and the sample unit plugged in as a given product.

#include "device/GLHID.h"
#include "device/Glintar.h"
#include "support/EmulatedHidBackend.h"
#include "support/LogCapture.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"

#include <QStringList>
#include <memory>

namespace LinkTest {

using GlintarTest::ManualClock;
using GlintarTest::RecordingCompanion;
using GlintarTest::RecordingFirmware;
using GlintarTest::RecordingHost;
using GlintarTest::RecordingOculet;
using GlintarTest::RecordingPanelBuilder;
using GlintarTest::RecordingPanelView;
using RecordingWindow = GlintarTest::RecordingConsole;

// A listed unit on an emulated unit of its own backend.
struct Plugged {
    std::shared_ptr<GlintarTest::EmulatedHidBackend> backend =
        std::make_shared<GlintarTest::EmulatedHidBackend>();
    std::shared_ptr<GlintarTest::UnitEmulator> emulator;
    std::shared_ptr<Glintar> unit;
};

// Installs every double for the life of the fixture and captures the tagged log lines
// ("_ERR: PopMsgQueue(): USB Write Error!").
class LinkFixture {
public:
    RecordingHost host;
    RecordingPanelBuilder panel;
    RecordingFirmware firmware;
    RecordingCompanion companion;
    ManualClock clock;
    QStringList log;

    LinkFixture() = default;
    LinkFixture(const LinkFixture &) = delete;
    LinkFixture &operator=(const LinkFixture &) = delete;

    // A listed unit on its link, as discovery makes it (not yet started).
    std::shared_ptr<Glintar> addUnit(std::shared_ptr<GLHID> hid)
    {
        auto unit = Glintar::create(mServices, std::move(hid));
        host.registry.append(unit);
        return unit;
    }
    // The sample unit plugged in as the given product, listed on its link (not yet started).
    Plugged plug(const QString &product, int pid)
    {
        Plugged p;
        GlintarTest::UnitDescription d = GlintarTest::sampleUnit();
        d.productString = product;
        d.productId = pid;
        p.emulator = p.backend->addUnit(d);
        p.unit = addUnit(std::make_shared<GLHID>(p.backend->enumerate().front(), p.backend));
        return p;
    }
    // The same, started (state 2, link open).
    Plugged started(const QString &product, int pid)
    {
        Plugged p = plug(product, pid);
        p.unit->Startup();
        return p;
    }
    [[nodiscard]] bool logged(const QString &tagged) const { return log.contains(tagged); }
    // The services the fixture's units are created with.
    [[nodiscard]] UnitContext &services() { return mServices; }

private:
    // Last, so the stand-ins and the log exist before they are put in and the sink and services
    // are taken out again before any member goes.
    GlintarTest::TestUnitContext mServices{host, panel, firmware, companion, clock};
    GlintarTest::LogCapture mLogCapture{log};
};

} // namespace LinkTest
