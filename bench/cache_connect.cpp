// Connecting a 16-menu, 200-control emulated unit: a full menu download against a menu-cache hit.
// Prints, for each, the polling steps from plug-in to the run state (each step is one 2 ms tick
// of the polling timer on a real unit, so steps x 2 ms is the connect time a user sees) and the
// processor time of those steps here with the emulator answering at once. The cache should cut
// the connect time by 10x or more. Prints the figures; asserts nothing.

#include "support/StateFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Run {
    int steps = -1;
    double ms = 0;
    bool menuRequests = false;
};

Run connectOnce(StateTest::StateFixture &f, const GlintarTest::UnitDescription &d)
{
    Run run;
    std::shared_ptr<GlintarTest::UnitEmulator> emu;
    QElapsedTimer timer;
    timer.start();
    auto unit = f.plugIn(d, &emu);
    if (!unit)
        return run;
    run.steps = StateTest::StateFixture::stepUntilState(*unit, CommState::Refresh, 5000000);
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.menuRequests = emu->requestLog().contains(0x10);
    unit->Close(true);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kRounds = 5;
    const GlintarTest::UnitDescription d = GlintarTest::largeUnit(16, 200);

    double downloadMs = 0, cacheMs = 0;
    int downloadSteps = 0, cacheSteps = 0;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        StateTest::StateFixture f;
        VorloCore::logLevel = 3; // the download's debug lines are not what is measured
        f.host.cache = dir.path();
        const Run download = connectOnce(f, d);
        const Run cached = connectOnce(f, d);
        if (download.steps < 0 || cached.steps < 0 || !download.menuRequests || cached.menuRequests) {
            std::printf("cache_connect: a connection did not complete as expected\n");
            return 0;
        }
        downloadMs += download.ms;
        cacheMs += cached.ms;
        downloadSteps = download.steps;
        cacheSteps = cached.steps;
    }
    downloadMs /= kRounds;
    cacheMs /= kRounds;
    std::printf("cache_connect: 16 menus, 200 controls, mean of %d rounds\n", kRounds);
    std::printf("  full download : %7d steps = %8.1f ms at 2 ms/step, %8.2f ms processor time\n",
                downloadSteps, downloadSteps * 2.0, downloadMs);
    std::printf("  cache hit     : %7d steps = %8.1f ms at 2 ms/step, %8.2f ms processor time\n", cacheSteps,
                cacheSteps * 2.0, cacheMs);
    std::printf("  ratio         : %7.1fx in steps, %.1fx in processor time (target: 10x or more)\n",
                double(downloadSteps) / cacheSteps, downloadMs / cacheMs);
    return 0;
}
