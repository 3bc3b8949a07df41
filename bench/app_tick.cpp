// The polling tick under load: four emulated units connected and polling, driven by the real
// 2 ms precise timer. Prints ticks per second and the process's CPU share over 10 s, beside the
// same figures for a bare 2 ms timer whose handler does nothing (the floor of the timer itself).
//
// Targets: at least 490 of the nominal 500 ticks per second, and a CPU share no more than 1.5
// times the bare loop's. Printed, not asserted.
#include "app/App.h"
#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "support/EmulatedHidBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double ticksPerSecond = 0;
    double cpuShare = 0; // of one core
};

// Measures `seconds` of the running event loop; tickCount reads the ticks so far.
template <class TickCount> Figures measure(int seconds, TickCount tickCount)
{
    const qint64 ticks0 = tickCount();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    return {static_cast<double>(tickCount() - ticks0) / elapsed, (cpuSeconds() - cpu0) / elapsed};
}

class Silent final : public AskUser {
public:
    void showMessage(Icon, const QString &) override {}
};

class NoPrefs final : public AppPreferences {
public:
    void InitPrefs(const QString &) override {}
    QString GetPref(const QString &) override { return QStringLiteral("null"); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication qtApp(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    VorloCore::setDebugLogSink([](const QString &) {});

    // The floor: a bare precise 2 ms timer.
    qint64 bareTicks = 0;
    Figures bare;
    {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&bareTicks] { ++bareTicks; });
        timer.start();
        bare = measure(seconds, [&] { return bareTicks; });
    }

    QTemporaryDir home;
    auto backend = std::make_shared<GlintarTest::EmulatedHidBackend>();
    for (int i = 0; i < 4; ++i) {
        GlintarTest::UnitDescription unit = GlintarTest::largeUnit(2, 16);
        unit.name = "Bench " + QByteArray::number(i + 1);
        backend->addUnit(unit);
    }
    AppEnvironment env;
    env.hid = backend;
    env.ask = std::make_shared<Silent>();
    env.prefs = std::make_shared<NoPrefs>();
    env.companion = std::make_shared<NoCompanionLink>();
    env.dataBase = home.filePath(QStringLiteral("data"));
    env.supportBase = home.filePath(QStringLiteral("support"));
    env.pause = [](int) {};
    env.clockMs = [] { return qint64(0); };
    env.stageCode = 3;
    App app(std::move(env));
    if (!app.Event_Open()) {
        std::printf("start-up refused\n");
        return 0;
    }
    // Let the units connect and download their menus (at most 60 s); then they sit in their
    // refresh loop, polling the selected menu's values.
    const auto refreshing = [&app] {
        int n = 0;
        for (const auto &unit : app.connectedGlintars())
            // 21 asks for the next value, 22 waits for its reply
            n += unit->stateMachine().commControlState() == CommState::Refresh ||
                         unit->stateMachine().commControlState() == CommState::AwaitRefresh
                     ? 1
                     : 0;
        return n;
    };
    QElapsedTimer warmUp;
    warmUp.start();
    runFor(500);
    if (!app.connectedGlintars().empty())
        app.SelectGlintar(app.connectedGlintars().front());
    while (warmUp.elapsed() < 60000 && (app.connectedGlintars().size() < 4 || refreshing() < 4))
        runFor(250);
    const int running = refreshing();

    const Figures loaded = measure(seconds, [&] { return app.tickCount(); });

    std::printf("app_tick: %d s per run, 4 emulated units (%d in their refresh loop after %.1f s)\n", seconds,
                running, static_cast<double>(warmUp.elapsed()) / 1000.0);
    std::printf("  bare 2 ms timer : %6.1f ticks/s  CPU %5.2f %% of a core\n", bare.ticksPerSecond,
                bare.cpuShare * 100.0);
    std::printf("  App polling tick: %6.1f ticks/s  CPU %5.2f %% of a core\n", loaded.ticksPerSecond,
                loaded.cpuShare * 100.0);
    std::printf("  targets: >= 490 ticks/s (%s), CPU <= 1.5 x bare (%.2f x: %s)\n",
                loaded.ticksPerSecond >= 490.0 ? "met" : "missed",
                bare.cpuShare > 0 ? loaded.cpuShare / bare.cpuShare : 0.0,
                loaded.cpuShare <= 1.5 * bare.cpuShare ? "met" : "missed");
    return 0;
}
