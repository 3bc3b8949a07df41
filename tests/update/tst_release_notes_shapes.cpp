// Release notes of every shape in the update window, served over loopback HTTPS as the feed names
// them: none holds the window up for long against a page of ordinary notes in the same run (a
// ratio, so that it holds on a loaded machine; the absolute figures are bench_release_notes'), and
// each shows the page's text from its start to its end (a page that would take the view more memory
// than it keeps for one, as far as it keeps), with or without its formatting as its row says, and a
// line after it where it lost its formatting or its end. Showing a page at the transfer's bound takes the
// program no more than twice the page and 64 MiB, whatever its shape. A page no longer wanted (its window
// closed, a newer page, the quit) stops being made long before it would have been ready.

#include "UpdaterFixture.h"
#include "support/CannotRun.h"
#include "support/HostileFiles.h"
#include "support/HttpsTestServer.h"
#include "support/ReleaseNotesShapes.h"
#include "support/Sanitizers.h"
#include "support/TestCertificates.h"
#include "update/window/ReleaseNotesPreparer.h"
#include "update/window/ReleaseNotesView.h"
#include "update/window/UpdateWindow.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

using namespace GlintarTest;

namespace {
constexpr int kWaitMs = 120000;
// The window's longest wait for any shape, at most, in waits for a page of ordinary notes.
constexpr qint64 kMostTimesTheReference = 8;
// A page of ordinary notes waits a few milliseconds, which noise alone can double: the reference
// is taken as at least this.
constexpr qint64 kLeastReferenceMs = 50 * GlintarTest::kSlowdown;
// The shapes' size here: large enough that every costly shape costs (the view's work for a shape
// grows with the page), small enough for the suite.
constexpr qsizetype kShapeBytes = 1024 * 1024;
// A page no longer wanted stops in this share of the time the whole page takes, at most.
constexpr qint64 kStopShare = 4;
constexpr qint64 kMiB = 1024 * 1024;

struct Shown {
    qint64 longestWaitMs = 0;
    qint64 shownMs = 0;
};

// How far a page is shown.
enum class Ends {
    Whole,
    CutByTheTransfer, // past the transfer's bound
    CutForTheView,    // past what the view keeps of a page
};

// The lines the view ends a page with, for a page that ends so and is shown as text or not.
QStringList endNotes(Ends ends, bool asText)
{
    QStringList notes;
    if (ends == Ends::CutByTheTransfer)
        notes << ReleaseNotesView::kCutByTheTransfer();
    else if (ends == Ends::CutForTheView)
        notes << ReleaseNotesView::kCutForTheView();
    if (asText)
        notes << ReleaseNotesView::kShownAsText();
    return notes;
}

// The paragraphs of a document.
QStringList paragraphs(const QTextDocument &document)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out << block.text();
    return out;
}
} // namespace

Q_DECLARE_METATYPE(Ends)

class TestReleaseNotesShapes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // First: its pages are shown in children forked before the preparer's thread has started.
    void aPageAtTheBoundTakesBoundedMemory_data();
    void aPageAtTheBoundTakesBoundedMemory();
    void init();
    void cleanup();
    void everyShape_data();
    void everyShape();
    void aPageNoLongerWantedStops_data();
    void aPageNoLongerWantedStops();
    void aNewWidthMakesThePageAgain();
    // Last: no page is made after the quit.
    void theQuitStopsThePageBeingMade();

private:
    UpdateWindow &offer(const QByteArray &notes);
    Shown show(const QByteArray &notes);
    Shown slowPageUnderWay();
    qint64 referenceMs();

    UpdaterFixture mFixture;
    std::unique_ptr<TestCertificates> mCerts;
    std::unique_ptr<HttpsTestServer> mServer;
    std::unique_ptr<UpdaterEngine::Engine> mEngine;
    qint64 mReferenceMs = 0;
};

void TestReleaseNotesShapes::initTestCase()
{
    mCerts = loopbackCertificates();
    if (!mCerts)
        return;
    mServer = std::make_unique<HttpsTestServer>();
    QVERIFY(mServer->start(mCerts->serverCertFile(), mCerts->serverKeyFile()));
}

// The longest of three showings of a page of ordinary notes, taken once.
qint64 TestReleaseNotesShapes::referenceMs()
{
    if (mReferenceMs > 0)
        return mReferenceMs;
    cleanup();
    qint64 longest = 0;
    for (int i = 0; i < 3; ++i) {
        init();
        const Shown ordinary = show(ordinaryNotes());
        cleanup();
        if (QTest::currentTestFailed())
            return 0;
        longest = std::max(longest, ordinary.longestWaitMs);
    }
    init();
    qInfo("a page of ordinary notes: longest wait %lld ms", longest);
    mReferenceMs = std::max(longest, kLeastReferenceMs);
    return mReferenceMs;
}

void TestReleaseNotesShapes::init()
{
    mFixture.reset();
    UpdaterEngine::Environment env = mFixture.environment();
    env.caFile = mCerts->caFile();
    mEngine = std::make_unique<UpdaterEngine::Engine>(env);
}

void TestReleaseNotesShapes::cleanup()
{
    mEngine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

UpdateWindow &TestReleaseNotesShapes::offer(const QByteArray &notes)
{
    mServer->setReply("/notes.html", {200, notes, {}, 0, -1});
    mEngine->Init(QString::fromLatin1(mServer->url("/feed")), QString());
    UpdateWindow &w = updateWindow(*mEngine);
    w.Init(QStringLiteral("3.3"), QString::fromLatin1(mServer->url("/notes.html")), QString(), 1, QString(),
           QStringLiteral("G"));
    return w;
}

// From the offer to the notes laid out to their end: the longest wait of a timer that fires on
// every turn of the event loop, and the time it took.
Shown TestReleaseNotesShapes::show(const QByteArray &notes)
{
    Shown shown;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, &turn, [&] {
        const qint64 now = clock.elapsed();
        shown.longestWaitMs = std::max(shown.longestWaitMs, now - last);
        last = now;
    });
    clock.start();
    turn.start();
    UpdateWindow &w = offer(notes);
    QSignalSpy pages(w.web, &ReleaseNotesView::pageShown);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 1, kWaitMs); }();
    const QTextDocument *document = w.web->document();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(document->lastBlock().layout()->lineCount() > 0, kWaitMs); }();
    shown.shownMs = clock.elapsed();
    return shown;
}

// A page that takes seconds to make shown once to its end, then offered again in a new window
// and under way there (its first chunks in): what showing it whole took.
Shown TestReleaseNotesShapes::slowPageUnderWay()
{
    const QByteArray notes = notesPage(kShapeBytes, "BEGIN<br>", "a line<br>", "END");
    const Shown whole = show(notes);
    if (QTest::currentTestFailed())
        return whole;
    cleanup();
    init();
    UpdateWindow &w = offer(notes);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!w.web->document()->isEmpty(), kWaitMs); }();
    return whole;
}

void TestReleaseNotesShapes::aPageAtTheBoundTakesBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::newRow("nested lists") << notesPage(kNotesBound, "BEGIN", "<ul><li>item", "END");
    QTest::newRow("many short paragraphs")
        << notesPage(kNotesBound, "<p>BEGIN</p>", "<p>A short paragraph of the notes.</p>\n", "<p>END</p>");
    QTest::newRow("lines broken by <br>") << notesPage(kNotesBound, "BEGIN<br>", "a line<br>", "END");
    QTest::newRow("paragraphs of 250 characters (rich text)") << notesPage(
        kNotesBound, "<p>BEGIN</p>",
        "<p>" + QByteArray(50, 'w').repeated(5).replace("wwwww", "www w") + "</p>", "<p>END</p>");
}

// The page comes as the transfer takes it, and is shown in a child watched from outside: the
// growth of its memory from the offer until the page is laid out, all of it (the transfer, the
// page being made, what the view holds).
void TestReleaseNotesShapes::aPageAtTheBoundTakesBoundedMemory()
{
    if (!kMemoryFiguresHold)
        QSKIP("the address sanitizer keeps freed memory resident");
    if (mFixture.releaseNotes->finishedCount() > 0)
        QSKIP("the preparer's thread runs already: a forked child would have none");
    QFETCH(QByteArray, notes);
    mServer->setReply("/notes.html", {200, notes, {}, 256 * 1024, -1});
    const int limitMs = kWaitMs;
    const qint64 capBytes = 4 * kNotesBound + 64 * kMiB;
    const WatchedChild::Outcome outcome = WatchedChild::run(limitMs, capBytes, [&] {
        mEngine->Init(QString::fromLatin1(mServer->url("/feed")), QString());
        UpdateWindow &w = updateWindow(*mEngine);
        QSignalSpy pages(w.web, &ReleaseNotesView::pageShown);
        w.Init(QStringLiteral("3.3"), QString::fromLatin1(mServer->url("/notes.html")), QString(), 1,
               QString(), QStringLiteral("G"));
        if (!QTest::qWaitFor([&] { return pages.size() == 1; }, kWaitMs))
            return 1;
        const QTextDocument *document = w.web->document();
        if (!QTest::qWaitFor([&] { return document->lastBlock().layout()->lineCount() > 0; }, kWaitMs))
            return 2;
        std::printf("%d paragraphs, %d characters%s%s\n", document->blockCount(), document->characterCount(),
                    w.web->shownAsText() ? ", as text" : "", w.web->shownCut() ? ", cut" : "");
        return w.web->toPlainText().startsWith(u"BEGIN") ? 0 : 3;
    });
    qInfo("%lld MiB in %lld ms", outcome.memoryGrowth / kMiB, outcome.elapsedMs);
    QVERIFY2(!outcome.timedOut, "the page was not shown in time");
    QVERIFY2(!outcome.overMemory, "the page took far more memory than its bound");
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.memoryGrowth <= 2 * kNotesBound + 64 * kMiB,
             qPrintable(QString::number(outcome.memoryGrowth / kMiB) + QStringLiteral(" MiB")));
}

void TestReleaseNotesShapes::everyShape_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<Ends>("ends");
    QTest::addColumn<Formatting>("formatting");
    for (const NotesShape &shape : notesShapes(kShapeBytes))
        QTest::newRow(shape.name) << shape.page << Ends::Whole << shape.formatting;
    QTest::newRow("5,000 lines of ordinary notes")
        << notesPage(5000 * 46 + 40, "<h1>BEGIN</h1><ul>", "<li>Faster start-up, <b>safer</b> update</li>\n",
                     "</ul><p>END</p>")
        << Ends::Whole << Formatting::Kept;
    QTest::newRow("one line of text, 6 MiB") << notesPage(6 * 1024 * 1024, "BEGIN ", "word ", " END")
                                             << Ends::CutByTheTransfer << Formatting::Kept;
    QTest::newRow("nested lists, 4 MiB, more than the view keeps")
        << notesPage(kNotesBound, "BEGIN", "<ul><li>item", "END") << Ends::CutForTheView
        << Formatting::Dropped;
}

void TestReleaseNotesShapes::everyShape()
{
    QFETCH(QByteArray, notes);
    QFETCH(Ends, ends);
    QFETCH(Formatting, formatting);
    // A wait past the bound is measured once more, beside a reference taken anew: a stall of the
    // machine's (a busy neighbour, memory reclaimed) comes once, a page that holds the window up
    // holds it up again.
    qint64 reference = 0;
    Shown shown;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt == 2)
            mReferenceMs = 0;
        reference = referenceMs();
        QVERIFY(!QTest::currentTestFailed());
        shown = show(notes);
        if (QTest::currentTestFailed())
            return;
        const UpdateWindow &w = updateWindow(*mEngine);
        qInfo("longest wait of the event loop: %lld ms against %lld ms (%d paragraphs, shown after %lld "
              "ms%s)",
              shown.longestWaitMs, reference, w.web->document()->blockCount(), shown.shownMs,
              w.web->shownAsText() ? ", as text" : "");
        if (shown.longestWaitMs <= kMostTimesTheReference * reference)
            break;
    }
    UpdateWindow &w = updateWindow(*mEngine);
    QVERIFY2(shown.longestWaitMs <= kMostTimesTheReference * reference,
             qPrintable(QStringLiteral("the window waited %1 ms, %2 times its wait for ordinary notes")
                            .arg(shown.longestWaitMs)
                            .arg(double(shown.longestWaitMs) / double(reference), 0, 'f', 1)));
    // Formatting kept may be dropped where code built for the sanitizer lays a page out too slowly.
    if (formatting == Formatting::Dropped || (formatting == Formatting::Kept && !kUnderAddressSanitizer))
        QCOMPARE(w.web->shownAsText(), formatting == Formatting::Dropped);
    // The page's text from its start, to its end when it came whole, then the lines that say what
    // is not shown as written.
    const QStringList lines = paragraphs(*w.web->document());
    const QStringList expected = endNotes(ends, w.web->shownAsText());
    QVERIFY(lines.size() > expected.size());
    QCOMPARE(lines.mid(lines.size() - expected.size()), expected);
    const QString text = lines.first(lines.size() - expected.size()).join(u'\n').trimmed();
    QVERIFY2(text.startsWith(u"BEGIN"), qPrintable(text.left(80)));
    if (ends == Ends::Whole)
        QVERIFY2(text.endsWith(u"END"), qPrintable(text.right(80)));
    QCOMPARE(w.web->shownCut(), ends == Ends::CutForTheView);
    QVERIFY(mFixture.messages->shown.isEmpty());
}

void TestReleaseNotesShapes::aPageNoLongerWantedStops_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("its window closed") << "close";
    QTest::newRow("a newer page") << "newer";
}

// A page that takes seconds to make stops, once no longer wanted, in a share of that time: the
// preparer makes one page at a time and moves on at once.
void TestReleaseNotesShapes::aPageNoLongerWantedStops()
{
    QFETCH(QString, how);
    ReleaseNotesPreparer &preparer = *mFixture.releaseNotes;
    const Shown whole = slowPageUnderWay();
    QVERIFY(!QTest::currentTestFailed());
    UpdateWindow &w = updateWindow(*mEngine);
    QPointer<ReleaseNotesView> view(w.web);
    const quint64 finished = preparer.finishedCount();
    QElapsedTimer clock;
    clock.start();
    if (how == QLatin1String("close")) {
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view);
        QTRY_COMPARE_WITH_TIMEOUT(preparer.finishedCount(), finished + 1, kWaitMs);
    } else {
        QSignalSpy pages(view.data(), &ReleaseNotesView::pageShown);
        view->showPage(ordinaryNotes());
        QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 1, kWaitMs);
        // The page asked for before has stopped, not run on beside the newer one.
        QCOMPARE(preparer.finishedCount(), finished + 2);
        QVERIFY(view->toPlainText().startsWith(u"BEGIN"));
        QVERIFY(view->toPlainText().trimmed().endsWith(u"END"));
        QVERIFY(!view->toPlainText().contains(u"a line"));
    }
    const qint64 stoppedMs = clock.elapsed();
    qInfo("stopped after %lld ms; the whole page took %lld ms", stoppedMs, whole.shownMs);
    QVERIFY2(
        stoppedMs * kStopShare < whole.shownMs,
        qPrintable(QStringLiteral("stopped after %1 ms of the page's %2").arg(stoppedMs).arg(whole.shownMs)));
}

// The view never lays a page out again on the GUI thread: a new width has it made again, at that
// width.
void TestReleaseNotesShapes::aNewWidthMakesThePageAgain()
{
    (void)show(ordinaryNotes());
    QVERIFY(!QTest::currentTestFailed());
    UpdateWindow &w = updateWindow(*mEngine);
    QSignalSpy pages(w.web, &ReleaseNotesView::pageShown);
    const int before = w.web->lineWrapColumnOrWidth();
    w.resize(w.width() + 200, w.height());
    QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 1, kWaitMs);
    QCOMPARE(w.web->lineWrapColumnOrWidth(), before + 200);
    QVERIFY(w.web->toPlainText().startsWith(u"BEGIN"));
}

void TestReleaseNotesShapes::theQuitStopsThePageBeingMade()
{
    const Shown whole = slowPageUnderWay();
    QVERIFY(!QTest::currentTestFailed());
    QElapsedTimer clock;
    clock.start();
    mFixture.releaseNotes->shutDown(); // what the quit does
    const qint64 stoppedMs = clock.elapsed();
    qInfo("the quit waited %lld ms; the whole page took %lld ms", stoppedMs, whole.shownMs);
    QVERIFY2(stoppedMs * kStopShare < whole.shownMs,
             qPrintable(
                 QStringLiteral("the quit waited %1 ms of the page's %2").arg(stoppedMs).arg(whole.shownMs)));
}

GLINTAR_TEST_MAIN(TestReleaseNotesShapes)
#include "tst_release_notes_shapes.moc"
