// The selection frame's redraw at 1920 x 1080 and at 3840 x 2160, in the fixed aspect and in
// "Manual" with the resolution warning, against the 25 ms heartbeat a drag redraws on:
// - the whole redraw, both pictures painted and composed over the whole screen, as the reference;
// - a single redraw after the selection jumped elsewhere (DrawFrame and the overlay's Update
//   repainting only the old and the new frame);
// - the median heartbeat tick of a 60-move drag of a corner and of the whole frame (Refresh:
//   the drag step, DrawFrame and Update).
// Update's figure holds the windows' repaints it asks for: the windows compose the pictures as
// they paint.
// Target: a drag step under 1 ms at 1920 x 1080 and under 2 ms at 3840 x 2160; the partial
// redraw follows the frame's perimeter, the whole one the screen's area. Each figure is the
// median wall time, with the median CPU time of this thread beside it: on a machine shared with
// other work the wall time also holds the time the thread waited for a core. Printed, not
// asserted.
#include "support/framewick/ChangeSelection.h"
#include "support/framewick/FramewickFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace fw;
using namespace FramewickTest;

namespace {

constexpr int kRounds = 60;
constexpr double kHeartbeatMs = 25.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU time this thread has used, in milliseconds.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Split {
    double drawMs = 0;
    double updateMs = 0;
    double totalMs = 0;
    double cpuMs = 0;
};

// The repaints that Update() asked the overlay's windows for, done now rather than at the next
// turn of the event loop.
void repaintNow(Framewick &frame)
{
    for (QWidget *window : frame.windows())
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

// Each round changes the edges, then draws and updates, timed apart.
template <typename Change, typename Draw, typename Update>
Split timeRounds(Change change, Draw draw, Update update)
{
    std::vector<double> drawn, updated, total, cpu;
    QElapsedTimer clock;
    for (int i = 0; i < kRounds; ++i) {
        change(i);
        const double cpuStart = cpuMs();
        clock.start();
        draw();
        const qint64 afterDraw = clock.nsecsElapsed();
        update();
        const qint64 done = clock.nsecsElapsed();
        cpu.push_back(cpuMs() - cpuStart);
        drawn.push_back(afterDraw / 1e6);
        updated.push_back((done - afterDraw) / 1e6);
        total.push_back(done / 1e6);
    }
    return {median(drawn), median(updated), median(total), median(cpu)};
}

struct Step {
    double wallMs = 0;
    double cpuMs = 0;
};

// The median heartbeat tick while the pointer drags from the press point, 60 moves of a few
// pixels each, out and back to the press point.
Step dragStep(FramewickFixture &f, QPoint press, QPoint step)
{
    Framewick &frame = f.frame();
    f.input.mouse = press;
    f.input.buttonDown = true;
    frame.SelectionOpen(press.x(), press.y());
    std::vector<double> ticks, cpu;
    QElapsedTimer clock;
    for (int i = 1; i <= kRounds; ++i) {
        const int k = i <= kRounds / 2 ? i : kRounds - i;
        f.input.mouse = press + step * k;
        const double cpuStart = cpuMs();
        clock.start();
        frame.Refresh();
        repaintNow(frame);
        ticks.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - cpuStart);
    }
    f.input.buttonDown = false;
    frame.SelectionClose();
    return {median(ticks), median(cpu)};
}

void print(const char *what, const Split &s)
{
    std::printf(
        "    %-26s DrawFrame %6.2f ms  Update %6.2f ms  together %6.2f ms (cpu %5.2f ms, %4.1f%% of 25 ms)\n",
        what, s.drawMs, s.updateMs, s.totalMs, s.cpuMs, s.totalMs / kHeartbeatMs * 100.0);
}

void measureScreen(int width, int height)
{
    FramewickFixture f;
    f.screens = {screen(0, 0, width, height)};
    f.open();
    f.app->ReceiveSettingsFrame(QColor(0x00, 0xA0, 0xFF), 0);
    // The same frames on both screens, relative to their size: 1200 x 900 and 1400 x 800 at
    // 1920 x 1080.
    const int s = width / 1920;
    std::printf("Framewick frame at %dx%d, medians of %d (target for a drag step: under %d ms)\n", width,
                height, kRounds, s == 1 ? 1 : 2);
    const struct {
        const char *name;
        qint64 aspect;
        qint64 videoWidth;
        qint64 left, right, top, bottom;
    } cases[] = {{"4:3, no warning", 0, width, 300, 1500, 100, 1000},
                 {"Manual, with warning", 1, 1280, 100, 1500, 100, 900}};
    for (const auto &c : cases) {
        const qint64 left = c.left * s, right = c.right * s, top = c.top * s, bottom = c.bottom * s;
        f.report(left, right, top, bottom, c.aspect, c.videoWidth, height);
        Framewick &frame = f.frame();
        App &a = *f.app;
        std::printf("  %s\n", c.name);
        const Split whole =
            timeRounds([&](int i) { setEdges(a, left + i % 50, right - i % 70, top, bottom); },
                       [&] { frame.DrawFrameWhole(); },
                       [&] {
                           frame.UpdateWhole();
                           repaintNow(frame);
                       });
        print("whole redraw (reference)", whole);
        const Split single = timeRounds(
            [&](int i) {
                // The selection jumps between two places apart, as a report can move it.
                const qint64 shift = i % 2 == 0 ? 0 : 200 * s;
                setEdges(a, left + shift, right - shift, top + shift, bottom - shift);
            },
            [&] { frame.DrawFrame(); },
            [&] {
                frame.Update();
                repaintNow(frame);
            });
        print("single redraw, jump", single);
        setEdges(a, left, right, top, bottom);
        frame.DrawFrame();
        frame.Update();
        const Step corner = dragStep(f, QPoint(static_cast<int>(right) - 2, static_cast<int>(bottom) - 2),
                                     QPoint(5 * s, 3 * s));
        const Step moved =
            dragStep(f, QPoint(static_cast<int>(left + right) / 2 + 40 * s, static_cast<int>(top) - 5),
                     QPoint(4 * s, 3 * s));
        const double worst = std::max(corner.wallMs, moved.wallMs);
        std::printf(
            "    %-26s corner %5.2f ms (cpu %4.2f)  whole frame %5.2f ms (cpu %4.2f)  %4.1f%% of 25 ms, "
            "%.0fx faster than the whole redraw\n",
            "drag step", corner.wallMs, corner.cpuMs, moved.wallMs, moved.cpuMs, worst / kHeartbeatMs * 100.0,
            whole.totalMs / worst);
    }
}

// The offscreen platform says on every Update that it has no window shapes; only that is dropped.
void quietShapes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietShapes);
    QApplication app(argc, argv);
    measureScreen(1920, 1080);
    measureScreen(3840, 2160);
    return 0;
}
