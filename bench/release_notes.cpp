// The release-notes view (ReleaseNotesView, as the update window holds it, 558 pixels wide) on a
// page of every shape (tests/support/ReleaseNotesShapes.h) and on a 4 KiB page of ordinary notes:
// for each, the longest wait of the event loop from the page handed to the view until its last
// chunk is in (a timer that fires on every turn measures it), the time until then, whether the page
// was shown as plain text, whether it was cut for what the view keeps, and the process's resident memory
// after. The mark: no wait over 250 ms. Then pages of the sizes real feeds serve (up to 256 KiB),
// each shown by the view and, side by side, straight into a text browser on the GUI thread as the
// view's own work once was: the median time until each is laid out to its end, and their ratio
// (the mark: at most 1.2). Prints the figures; asserts nothing. Run with QT_QPA_PLATFORM=offscreen.

#include "support/ReleaseNotesShapes.h"
#include "update/window/ReleaseNotesPreparer.h"
#include "update/window/ReleaseNotesView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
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
    qint64 firstMs = -1; // until the page's start is in the view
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
    const QMetaObject::Connection first =
        QObject::connect(view.document(), &QTextDocument::contentsChanged, &loop, [&] {
            if (figures.firstMs < 0 && !view.document()->isEmpty())
                figures.firstMs = clock.elapsed();
        });
    clock.start();
    turn.start();
    view.showPage(page);
    loop.exec();
    figures.shownMs = clock.elapsed();
    QObject::disconnect(first);
    figures.asText = view.shownAsText();
    figures.cut = view.shownCut();
    view.clearPage();
    return figures;
}

// The page set straight into a text browser of the view's size: until it is in the browser, and
// until its last paragraph is laid out.
std::pair<qint64, qint64> showDirectly(QTextBrowser &browser, const QByteArray &page)
{
    QElapsedTimer clock;
    clock.start();
    browser.setHtml(QString::fromUtf8(page));
    const qint64 first = clock.elapsed();
    const QTextDocument *document = browser.document();
    while (!document->lastBlock().layout() || document->lastBlock().layout()->lineCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 took = clock.elapsed();
    browser.clear();
    return {first, took};
}

qint64 median(QList<qint64> figures)
{
    std::sort(figures.begin(), figures.end());
    return figures.at(figures.size() / 2);
}

// Pages of ordinary notes shown by the view and directly, taken in turns.
void sideBySide(ReleaseNotesView &view, QTextBrowser &direct)
{
    const QByteArray item = "<li>Faster start-up, <b>safer</b> update of the unit's settings</li>\n";
    const QList<std::pair<const char *, QByteArray>> pages = {
        {"4 KiB of ordinary notes", GlintarTest::ordinaryNotes()},
        {"64 KiB of ordinary notes",
         GlintarTest::notesPage(64 * 1024, "<h1>BEGIN</h1>", GlintarTest::ordinaryNotes(), "<p>END</p>")},
        {"256 KiB of ordinary notes",
         GlintarTest::notesPage(256 * 1024, "<h1>BEGIN</h1>", GlintarTest::ordinaryNotes(), "<p>END</p>")},
        {"a changelog, one list of 64 KiB",
         GlintarTest::notesPage(64 * 1024, "<h1>BEGIN</h1><ul>", item, "</ul>")},
        {"a changelog, one list of 256 KiB",
         GlintarTest::notesPage(256 * 1024, "<h1>BEGIN</h1><ul>", item, "</ul>")},
    };
    constexpr int kTurns = 7;
    std::printf("\n%-34s %21s %21s\n", "", "in the view (ms)", "laid out to its end (ms)");
    std::printf("%-34s %7s %7s %5s %7s %7s %5s\n", "page", "view", "direct", "ratio", "view", "direct",
                "ratio");
    for (const auto &[name, page] : pages) {
        QList<qint64> viewFirst;
        QList<qint64> viewWhole;
        QList<qint64> directFirst;
        QList<qint64> directWhole;
        for (int turn = 0; turn < kTurns; ++turn) {
            const Figures figures = show(view, page);
            viewFirst << figures.firstMs;
            viewWhole << figures.shownMs;
            const auto [first, whole] = showDirectly(direct, page);
            directFirst << first;
            directWhole << whole;
        }
        const qint64 vf = median(viewFirst);
        const qint64 vw = median(viewWhole);
        const qint64 df = std::max<qint64>(1, median(directFirst));
        const qint64 dw = std::max<qint64>(1, median(directWhole));
        std::printf("%-34s %7lld %7lld %5.2f %7lld %7lld %5.2f\n", name, vf, df, double(vf) / double(df), vw,
                    dw, double(vw) / double(dw));
        std::fflush(stdout);
    }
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
    auto *direct = new QTextBrowser(&window);
    direct->setGeometry(view->geometry());
    direct->show();
    view->raise();
    sideBySide(*view, *direct);
    return 0;
}
