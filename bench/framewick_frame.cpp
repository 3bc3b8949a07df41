// The selection frame after a selection change at 1920 x 1080: DrawFrame (both pictures) and the
// overlay's Update (the ARGB composition and the input shape), timed apart and together, in the
// fixed aspect and in "Manual" with the resolution warning, against the 25 ms heartbeat a drag
// redraws on. Target: under 5 ms for the whole step. Printed, not asserted.
#include "support/framewick/FramewickFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace FramewickTest;

namespace {

struct Figures {
    double drawMs = 0;
    double updateMs = 0;
    double totalMs = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(FramewickFixture &f, qint64 aspect, qint64 videoWidth, int rounds)
{
    f.report(100, 1500, 100, 900, aspect, videoWidth, 1080);
    Framewick &frame = f.frame();
    std::vector<double> draw, update, total;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        // Each round is one drag tick's worth of change: the edges move, then draw and update.
        f.app->cropLeft = 100 + i % 50;
        f.app->cropRight = 1500 - i % 70;
        clock.start();
        frame.DrawFrame();
        const qint64 drawn = clock.nsecsElapsed();
        frame.Update();
        const qint64 done = clock.nsecsElapsed();
        draw.push_back(drawn / 1e6);
        update.push_back((done - drawn) / 1e6);
        total.push_back(done / 1e6);
    }
    return {median(draw), median(update), median(total)};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FramewickFixture f;
    f.open();
    f.app->ReceiveSettingsFrame(QColor(0x00, 0xA0, 0xFF), 0);
    constexpr int kRounds = 60;
    std::printf("Framewick frame at 1920x1080, median of %d redraws (reference: the 25 ms heartbeat; "
                "target under 5 ms)\n",
                kRounds);
    const struct {
        const char *name;
        qint64 aspect;
        qint64 videoWidth;
    } cases[] = {{"4:3, no warning", 0, 1920}, {"Manual, with warning", 1, 1280}};
    for (const auto &c : cases) {
        const Figures fig = measure(f, c.aspect, c.videoWidth, kRounds);
        std::printf("  %-22s DrawFrame %6.2f ms   Update %6.2f ms   together %6.2f ms (%4.1f%% of 25 ms)\n",
                    c.name, fig.drawMs, fig.updateMs, fig.totalMs, fig.totalMs / 25.0 * 100.0);
    }
    return 0;
}
