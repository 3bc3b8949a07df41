#pragma once
// The state tests' fixture: the recording stand-ins of the test support given to every unit it
// makes, a capture of the log, and helpers to plug emulated units in and step them.

#include "device/Glintar.h"
#include "device/model/GLControlView.h"
#include "support/EmulatedHidBackend.h"
#include "support/LogCapture.h"
#include "support/RecordingServices.h"
#include "support/TestUnitContext.h"
#include "support/UnitEmulator.h"
#include "support/UnitSetup.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace StateTest {

using Host = GlintarTest::RecordingHost;
using PanelView = GlintarTest::RecordingPanelView;
using Panel = GlintarTest::RecordingPanelBuilder;
using Firmware = GlintarTest::RecordingFirmware;
using Oculet = GlintarTest::RecordingOculet;
using Companion = GlintarTest::RecordingCompanion;
using Console = GlintarTest::RecordingConsole;
using Clock = GlintarTest::ManualClock;
// The frames the tests feed a unit, built as the emulated unit builds its replies.
using GlintarTest::beShort;
using GlintarTest::makeFrame;
using GlintarTest::makeModuleFrame;
using GlintarTest::textField;

// A widget double: counts its redraws.
class CountingView : public QObject, public GLControlView {
public:
    int updates = 0;
    void UpdateDisplay() override { ++updates; }
};

class StateFixture {
public:
    Host host;
    Panel panel;
    Firmware firmware;
    Companion companion;
    Clock clock;
    QStringList log;
    std::shared_ptr<GlintarTest::EmulatedHidBackend> backend =
        std::make_shared<GlintarTest::EmulatedHidBackend>();

    StateFixture() = default;
    StateFixture(const StateFixture &) = delete;
    StateFixture &operator=(const StateFixture &) = delete;

    // A unit with no HID link, as the parser tests use it (never stepped).
    std::shared_ptr<Glintar> bareUnit()
    {
        auto unit = Glintar::create(mServices, nullptr);
        host.registry.append(unit);
        return unit;
    }

    // Plugs an emulated unit in and does what discovery does: a link on its description, a new
    // listed unit on the link, Startup.
    std::shared_ptr<Glintar> plugIn(const GlintarTest::UnitDescription &description,
                                    std::shared_ptr<GlintarTest::UnitEmulator> *emulated = nullptr)
    {
        auto unit = backend->addUnit(description);
        if (emulated)
            *emulated = unit;
        auto glintar = GlintarTest::unitOn(backend, *unit, mServices);
        if (!glintar)
            return nullptr;
        host.registry.append(glintar);
        glintar->Startup();
        return glintar;
    }

    // Steps the unit until done() holds; returns the steps taken, or -1 after maxSteps.
    static int stepUntil(Glintar &unit, const std::function<bool()> &done, int maxSteps = 200000)
    {
        for (int i = 1; i <= maxSteps; ++i) {
            unit.stateMachine().GLCommControl();
            if (done())
                return i;
        }
        return -1;
    }
    static int stepUntilState(Glintar &unit, CommState state, int maxSteps = 200000)
    {
        return stepUntil(
            unit, [&] { return unit.stateMachine().commControlState() == state; }, maxSteps);
    }

    [[nodiscard]] bool logged(const QString &tagged) const { return log.contains(tagged); }
    // The services the fixture's units are created with.
    [[nodiscard]] UnitContext &services() { return mServices; }
    [[nodiscard]] int count(const QString &tagged) const { return static_cast<int>(log.count(tagged)); }
    [[nodiscard]] bool loggedStart(const QString &prefix) const
    {
        for (const QString &l : log)
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    // Last, so the stand-ins and the log exist before they are put in and the sink and services
    // are taken out again before any member goes.
    GlintarTest::TestUnitContext mServices{host, panel, firmware, companion, clock};
    GlintarTest::LogCapture mLogCapture{log};
};

// The requests a unit saw, one text per frame: the type and payload in hex without the length
// byte and the checksum ("1805", "8040"); set-value and set-string bodies are cut to 4 bytes.
inline QStringList wire(const GlintarTest::UnitEmulator &unit)
{
    QStringList out;
    for (const QByteArray &frame : unit.frameLog()) {
        if (frame.size() < 3)
            continue;
        QByteArray body = frame.mid(1, quint8(frame.at(0)) - 2);
        if (!body.isEmpty() && (quint8(body.at(0)) == 0x1A || quint8(body.at(0)) == 0x1D))
            body = body.left(4);
        out << QString::fromLatin1(body.toHex());
    }
    return out;
}

// A report as the HID read delivers it: the frame, then zeros to 64 bytes.
inline QByteArray report(const QByteArray &frame)
{
    QByteArray r = frame;
    if (r.size() < 64)
        r.append(QByteArray(64 - r.size(), '\0'));
    return r;
}

} // namespace StateTest
