// The release-notes view (ReleaseNotesView, as the update window holds it, 558 pixels wide) on a
// page of every shape (tests/support/ReleaseNotesShapes.h) and on a 4 KiB page of ordinary notes:
// for each, the longest wait of the event loop from the page handed to the view until its last
// chunk is in (a timer that fires on every turn measures it), the time until then, whether the page
// was shown as plain text, whether it was cut for what the view keeps, and the process's resident memory
// after. The mark: no wait over 250 ms. Prints the figures; asserts nothing. Run with
// QT_QPA_PLATFORM=offscreen.

#include "support/ReleaseNotesShapes.h"
#include "update/window/ReleaseNotesPreparer.h"
#include "update/window/ReleaseNotesView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

long residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong() / 1024;
    }
    return -1;
}

struct Figures {
    qint64 longestMs = 0;
    qint64 shownMs = 0;
    bool asText = false;
    bool cut = false;
};

Figures show(ReleaseNotesView &view, const QByteArray &page)
{
    QElapsedTimer clock;
    qint64 last = 0;
    Figures figures;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
        const qint64 now = clock.elapsed();
        figures.longestMs = std::max(figures.longestMs, now - last);
        last = now;
    });
    QEventLoop loop;
    QObject::connect(&view, &ReleaseNotesView::pageShown, &loop, &QEventLoop::quit);
    clock.start();
    turn.start();
    view.showPage(page);
    loop.exec();
    figures.shownMs = clock.elapsed();
    figures.asText = view.shownAsText();
    figures.cut = view.shownCut();
    view.clearPage();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(600, 400);
    auto *view = new ReleaseNotesView(std::make_shared<ReleaseNotesPreparer>(), &window);
    view->setGeometry(20, 110, 560, 238);
    window.show();
    const Figures reference = show(*view, GlintarTest::ordinaryNotes());
    std::printf("%-36s %8s %9s %5s %4s %7s\n", "page", "wait ms", "shown ms", "text", "cut", "RSS MiB");
    std::printf("%-36s %8lld %9lld %5s %4s %7ld\n", "4 KiB of ordinary notes", reference.longestMs,
                reference.shownMs, reference.asText ? "yes" : "no", reference.cut ? "yes" : "no",
                residentMiB());
    qint64 worst = 0;
    const char *worstName = "";
    for (const GlintarTest::NotesShape &shape : GlintarTest::notesShapes()) {
        if (argc > 1 && QByteArray(shape.name) != argv[1])
            continue;
        const Figures figures = show(*view, shape.page);
        std::printf("%-36s %8lld %9lld %5s %4s %7ld\n", shape.name, figures.longestMs, figures.shownMs,
                    figures.asText ? "yes" : "no", figures.cut ? "yes" : "no", residentMiB());
        std::fflush(stdout);
        if (figures.longestMs > worst) {
            worst = figures.longestMs;
            worstName = shape.name;
        }
    }
    std::printf("longest wait: %lld ms (%s), mark 250 ms\n", worst, worstName);
    return 0;
}
