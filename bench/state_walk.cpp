// Time from plug-in to the refresh loop (state 21) for an emulated unit with 8 menus and 120
// controls, the emulator answering at once. Counts polling steps and wall time per protocol
// variant and sets the step count against the least the state table allows: every request costs
// the step that sends it, the steps skipped after a write, and the step that reads the reply;
// state 14 adds its scan steps. Prints the figures; asserts nothing.

#include "core/VorloCore.h"
#include "device/GLHID.h"
#include "device/Glintar.h"
#include "support/EmulatedHidBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

struct Variant {
    const char *label;
    QString product;
    int productId;
    int skipAfterWrite; // commSkip set after each write for this variant
};

struct Result {
    qint64 steps = 0;
    qint64 requests = 0;
    qint64 scanSteps = 0; // steps taken in state 14
    double ms = 0;
};

Result walkOnce(const Variant &v)
{
    auto backend = std::make_shared<GlintarTest::EmulatedHidBackend>();
    GlintarTest::UnitDescription d = GlintarTest::largeUnit(8, 120);
    d.productString = v.product;
    d.productId = v.productId;
    auto emu = backend->addUnit(d);
    const auto infos = backend->enumerate();
    const UnitContext units; // every service the default
    auto unit = Glintar::create(units, std::make_shared<GLHID>(infos.front(), backend));

    Result r;
    QElapsedTimer timer;
    timer.start();
    unit->Startup();
    while (unit->stateMachine().commControlState() != CommState::Refresh && r.steps < 10'000'000) {
        if (unit->stateMachine().commControlState() == CommState::NextControlDef &&
            unit->link().commSkip() == 0)
            ++r.scanSteps;
        unit->stateMachine().GLCommControl();
        ++r.steps;
    }
    r.ms = double(timer.nsecsElapsed()) / 1e6;
    r.requests = emu->frameLog().size();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As in a release build: level 3 and above only, and nowhere to print them here.
    VorloCore::logLevel = VorloCore::kError;
    VorloCore::setDebugLogSink([](const QString &) {});

    const Variant variants[] = {
        {"Glintar Enhanced (no skip after a write)", QStringLiteral("Glintar Enhanced"), 0x800, 0},
        {"pid 0x810 (2 steps skipped after a write)", QStringLiteral("Glintar"), 0x810, 2},
        {"Glintar 3.0 (15 steps skipped after a write)", QStringLiteral("Glintar 3.0"), 0x800, 15},
    };
    constexpr int kRuns = 20;

    std::printf("Plug-in to state 21, 8 menus, 120 controls, emulator answering at once (%d runs each)\n",
                kRuns);
    for (const Variant &v : variants) {
        Result best;
        best.ms = 1e18;
        for (int i = 0; i < kRuns; ++i) {
            const Result r = walkOnce(v);
            if (r.ms < best.ms)
                best = r;
        }
        const qint64 minimum = best.requests * (2 + v.skipAfterWrite) + best.scanSteps;
        std::printf("%s\n", v.label);
        std::printf(
            "  steps: %lld   minimum the state table allows: %lld (%lld requests x %d + %lld scan steps)"
            "   extra: %lld\n",
            static_cast<long long>(best.steps), static_cast<long long>(minimum),
            static_cast<long long>(best.requests), 2 + v.skipAfterWrite,
            static_cast<long long>(best.scanSteps), static_cast<long long>(best.steps - minimum));
        std::printf("  time: %.3f ms (best run)   per step: %.2f us   target: < 50 us per step\n", best.ms,
                    best.ms * 1000.0 / double(best.steps));
        std::printf("  at the 2 ms polling tick this unit alone would take %.2f s\n",
                    double(best.steps) * 2.0 / 1000.0);
    }
    return 0;
}
