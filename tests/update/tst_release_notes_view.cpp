// The release-notes view on its own, with a preparer of the test's own: what a page keeps of its
// tables, the lines that tell the reader where a page was cut or that it lost its formatting, and
// a preparer whose views may ask for pages from what it hands them.

#include "support/CannotRun.h"
#include "update/window/ReleaseNotesPreparer.h"
#include "update/window/ReleaseNotesView.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace {
constexpr int kWaitMs = 60000;

// The first table of a document, or nullptr.
QTextTable *firstTable(QTextDocument &document)
{
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}
} // namespace

class TestReleaseNotesView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tablesKeepTheirGrid();
    void aLongPageReadsAsItIsWritten();
    void endNotes_data();
    void endNotes();
    void aViewMayAskForAPageFromWhatItIsHanded();
    void aSlowViewGetsSmallerChunks();

private:
    // Shows page in the view and waits for its last chunk.
    void show(const QByteArray &page,
              ReleaseNotesView::Received received = ReleaseNotesView::Received::Whole);

    std::shared_ptr<ReleaseNotesPreparer> mPreparer;
    std::unique_ptr<ReleaseNotesView> mView;
};

void TestReleaseNotesView::init()
{
    mPreparer = std::make_shared<ReleaseNotesPreparer>();
    mView = std::make_unique<ReleaseNotesView>(mPreparer, nullptr);
    mView->resize(560, 238); // as the update window holds it
    mView->show();
}

void TestReleaseNotesView::cleanup()
{
    mView.reset();
    mPreparer.reset();
}

void TestReleaseNotesView::show(const QByteArray &page, ReleaseNotesView::Received received)
{
    QSignalSpy shown(mView.get(), &ReleaseNotesView::pageShown);
    mView->showPage(page, received);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
}

// A changelog's table shows its cells where the page puts them: spans and the border stay, what
// sets sizes goes.
void TestReleaseNotesView::tablesKeepTheirGrid()
{
    show("<table border=1 cellpadding=40 width=9000><tr><th colspan=2>Version</th><th>Date</th></tr>"
         "<tr><td rowspan=2>3.3</td><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>");
    QVERIFY(!mView->shownAsText());
    QTextTable *table = firstTable(*mView->document());
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(table->cellAt(1, 0).rowSpan(), 2);
    QCOMPARE(table->cellAt(2, 1).firstCursorPosition().block().text(), QStringLiteral("c"));
    QCOMPARE(table->format().border(), 1.0);
    QVERIFY(table->format().cellPadding() < 40);
    QVERIFY(table->format().width().rawValue() < 9000);
    // Spans that make a grid larger than the view lays out at once turn the page to plain text.
    show("<table>" + QByteArray("<tr><td colspan=1000>x</td></tr>").repeated(5) + "</table>");
    QVERIFY(mView->shownAsText());
}

// A long page, whose start the view reads and shows before the rest: its paragraphs, lists and
// their formats as the page has them, the two parts joined where the page put them.
void TestReleaseNotesView::aLongPageReadsAsItIsWritten()
{
    QByteArray page = "<html><head><style>h2 { color: #123456 }</style></head><body><h1>BEGIN</h1>";
    for (int version = 1; page.size() < 96 * 1024; ++version)
        page += "<h2>Version " + QByteArray::number(version) +
                "</h2><p>Faster start-up and a <b>safer</b> update.</p><ul><li>one</li><li>two</li></ul>";
    page += "<p>END</p></body></html>";
    show(page);
    QTextDocument direct;
    direct.setHtml(QString::fromUtf8(page));
    QCOMPARE(mView->document()->blockCount(), direct.blockCount());
    QCOMPARE(mView->toPlainText(), direct.toPlainText());
    // The style sheet holds in the rest as at the start.
    const QTextBlock last =
        mView->document()->findBlock(mView->document()->find(QStringLiteral("Version 300")).position());
    QVERIFY(last.isValid());
    QCOMPARE(last.begin().fragment().charFormat().foreground().color(), QColor(0x12, 0x34, 0x56));
    QVERIFY(last.next().next().textList());
}

void TestReleaseNotesView::endNotes_data()
{
    using Received = ReleaseNotesView::Received;
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<Received>("received");
    QTest::addColumn<QString>("lastText"); // the last paragraph of the page shown
    QTest::addColumn<QStringList>("notes");
    const QByteArray deep = QByteArray("<div>").repeated(300); // past the depth shown as rich text
    QTest::newRow("a whole page") << QByteArray("<p>What is new</p>") << Received::Whole
                                  << QStringLiteral("What is new") << QStringList();
    QTest::newRow("cut by its transfer, at a word")
        << QByteArray("<p>Line 1 of a very long line</p><p>Line 2 of a ve") << Received::Cut
        << QStringLiteral("Line 2 of a") << QStringList{ReleaseNotesView::kCutByTheTransfer()};
    QTest::newRow("plain text for its shape")
        << deep + "deep text" << Received::Whole << QStringLiteral("deep text")
        << QStringList{ReleaseNotesView::kShownAsText()};
    QTest::newRow("plain text, cut by its transfer")
        << deep + "deep text and mor" << Received::Cut << QStringLiteral("deep text and")
        << QStringList{ReleaseNotesView::kCutByTheTransfer(), ReleaseNotesView::kShownAsText()};
}

// A line after the last text shown says where the page was cut, and that it lost its formatting.
void TestReleaseNotesView::endNotes()
{
    QFETCH(QByteArray, page);
    QFETCH(ReleaseNotesView::Received, received);
    QFETCH(QString, lastText);
    QFETCH(QStringList, notes);
    show(page, received);
    QStringList paragraphs;
    for (QTextBlock block = mView->document()->begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    QVERIFY2(paragraphs.size() > notes.size(), qPrintable(paragraphs.join(u'|')));
    QCOMPARE(paragraphs.mid(paragraphs.size() - notes.size()), notes);
    QCOMPARE(paragraphs.at(paragraphs.size() - notes.size() - 1).trimmed(), lastText);
    // The page made again for a new width says so again, once.
    QSignalSpy shown(mView.get(), &ReleaseNotesView::pageShown);
    mView->resize(mView->width() + 100, mView->height());
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, kWaitMs);
    QCOMPARE(mView->document()->blockCount(), paragraphs.size());
}

// What the preparer hands a view runs on the GUI thread without the preparer's lock: a view may
// ask for another page, or drop its own, from there.
void TestReleaseNotesView::aViewMayAskForAPageFromWhatItIsHanded()
{
    ReleaseNotesPreparer &preparer = *mPreparer;
    ReleaseNotesDocument::Layout layout;
    layout.width = 500;
    int owner = 0;
    QList<QString> taken;
    ReleaseNotesPreparer::Job second{"<p>second</p>", layout, &owner, {}};
    second.take = [&](quint64, ReleaseNotesDocument::Chunk &&chunk) {
        QCOMPARE(QThread::currentThread(), qApp->thread());
        taken << chunk.fragment.toPlainText();
    };
    ReleaseNotesPreparer::Job first{"<p>first</p>", layout, &owner, {}};
    first.take = [&](quint64, ReleaseNotesDocument::Chunk &&chunk) {
        taken << chunk.fragment.toPlainText();
        (void)preparer.finishedCount();
        preparer.start(second);
    };
    preparer.start(first);
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 2, kWaitMs);
    QCOMPARE(taken, (QList<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    preparer.cancel(&owner);
    QTRY_COMPARE_WITH_TIMEOUT(preparer.finishedCount(), quint64(2), kWaitMs);
}

// A view that takes ten times what a chunk's layout took on the preparer's thread is handed
// chunks that it appends within the budget, after the first few that show it so (two, and the one
// sized while they were under way).
void TestReleaseNotesView::aSlowViewGetsSmallerChunks()
{
    constexpr double kTimes = 10;
    ReleaseNotesPreparer &preparer = *mPreparer;
    ReleaseNotesDocument::Layout layout;
    layout.width = 540;
    int owner = 0;
    QList<double> appendsMs;
    bool ended = false;
    QByteArray page = "<h1>BEGIN</h1>";
    while (page.size() < 256 * 1024)
        page += "<p>Faster start-up and a <b>safer</b> update.</p><ul><li>one</li><li>two</li></ul>";
    ReleaseNotesPreparer::Job job{page, layout, &owner, {}};
    job.take = [&](quint64, ReleaseNotesDocument::Chunk &&chunk) {
        const double from = ReleaseNotesDocument::threadMs();
        while (ReleaseNotesDocument::threadMs() - from < kTimes * chunk.measuredMs) {
        }
        appendsMs << ReleaseNotesDocument::threadMs() - from;
        ended = chunk.endsPage;
    };
    preparer.start(job);
    QTRY_VERIFY_WITH_TIMEOUT(ended, kWaitMs);
    QVERIFY(appendsMs.size() > 4);
    QVERIFY2(preparer.viewFactor() > kTimes / 2, qPrintable(QString::number(preparer.viewFactor())));
    // Processor time, so a busy machine does not count; twice the budget for what noise the
    // measure here has.
    const QList<double> after = appendsMs.mid(3);
    const double longest = *std::max_element(after.begin(), after.end());
    QVERIFY2(longest <= 2 * ReleaseNotesDocument::kChunkBudgetMs,
             qPrintable(QStringLiteral("an append took %1 ms").arg(longest)));
}

GLINTAR_TEST_MAIN(TestReleaseNotesView)
#include "tst_release_notes_view.moc"
