#include "update/window/ReleaseNotesView.h"

#include "core/VorloCore.h"
#include "update/ReleaseNotesText.h"
#include "update/window/ReleaseNotesPreparer.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// How long a new size must hold before the page is made again for it.
constexpr int kNewWidthDelayMs = 150;
// How far back from the end of a page cut short its last whole word is looked for.
constexpr qsizetype kLongestWordBytes = 1024;

QString notesText(const char *text)
{
    return QCoreApplication::translate("ReleaseNotesView", text);
}
} // namespace

QString ReleaseNotesView::kCutByTheTransfer(const QString &)
{
    return notesText("The release notes end here: the page is longer than the 4 MiB this window loads.");
}
QString ReleaseNotesView::kCutForTheView(const QString &)
{
    return notesText("The release notes end here: the rest of the page is more than this window holds.");
}
QString ReleaseNotesView::kShownAsText(const QString &)
{
    return notesText("The release notes are shown without their formatting, which is more than this "
                     "window lays out.");
}

ReleaseNotesView::ReleaseNotesView(std::shared_ptr<ReleaseNotesPreparer> preparer, QWidget *parent)
    : QTextBrowser(parent), mPreparer(std::move(preparer))
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The view never lays a page out again for a new size on its own: that is the preparer's.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(textWidth());
    mNewWidth.setSingleShot(true);
    mNewWidth.setInterval(kNewWidthDelayMs);
    connect(&mNewWidth, &QTimer::timeout, this, &ReleaseNotesView::prepare);
}

ReleaseNotesView::~ReleaseNotesView()
{
    if (mPreparer)
        mPreparer->cancel(this);
}

QVariant ReleaseNotesView::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

void ReleaseNotesView::clearPage()
{
    if (mPreparer)
        mPreparer->cancel(this);
    mNewWidth.stop();
    mGeneration = 0;
    mPage.clear();
    mAsText = false;
    mCut = false;
    clear();
}

void ReleaseNotesView::showPage(QByteArray page, Received received)
{
    mPage = std::move(page);
    mReceived = received;
    if (received == Received::Cut)
        mPage.truncate(ReleaseNotesText::lastWordEnd(mPage, kLongestWordBytes));
    clear();
    if (mPage.isEmpty()) {
        // Nothing to make: an empty page is shown as it is.
        if (mPreparer)
            mPreparer->cancel(this);
        mGeneration = 0;
        mAsText = false;
        mCut = false;
        emit pageShown();
        return;
    }
    prepare();
}

void ReleaseNotesView::prepare()
{
    if (mPage.isEmpty())
        return;
    if (!mPreparer) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Release notes not shown: nothing makes them ready."));
        return;
    }
    ReleaseNotesDocument::Layout layout;
    layout.width = textWidth();
    layout.font = document()->defaultFont();
    layout.option = document()->defaultTextOption();
    ReleaseNotesPreparer::Job job;
    job.page = mPage;
    job.layout = layout;
    job.owner = this;
    // Called on this thread while this page is wanted: the view cancels it before it goes.
    job.take = [this](quint64 generation, ReleaseNotesDocument::Chunk &&chunk) { take(generation, chunk); };
    mGeneration = mPreparer->start(std::move(job));
}

void ReleaseNotesView::take(quint64 generation, const ReleaseNotesDocument::Chunk &chunk)
{
    if (generation != mGeneration)
        return; // cleared, or another page or width asked for since
    if (chunk.startsPage) {
        clear();
        mWidth = chunk.width;
        setLineWrapColumnOrWidth(chunk.width);
        QTextCursor start(document());
        start.setBlockFormat(chunk.firstBlockFormat);
        start.setBlockCharFormat(chunk.firstCharFormat);
    }
    append(chunk);
    if (chunk.endsPage)
        endPage(chunk);
}

void ReleaseNotesView::append(const ReleaseNotesDocument::Chunk &chunk)
{
    // Appended away from the view's own cursor, which stays where the reader left it.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    if (chunk.startsPart)
        end.insertBlock(chunk.firstBlockFormat, chunk.firstCharFormat);
    end.insertFragment(chunk.fragment);
    // The chunk is laid out here, in its turn, not left to the steps of a lazy layout that no
    // budget bounds.
    (void)document()->documentLayout()->blockBoundingRect(document()->lastBlock());
}

void ReleaseNotesView::endPage(const ReleaseNotesDocument::Chunk &last)
{
    mAsText = last.asText;
    mCut = last.cut;
    if (mCut)
        VorloCore::Log(VorloCore::kInfo,
                       QStringLiteral("Release notes shown up to %1 characters of a longer page.")
                           .arg(document()->characterCount() - 1));
    appendEndNotes();
    emit pageShown();
}

void ReleaseNotesView::appendEndNotes()
{
    QStringList notes;
    if (mReceived == Received::Cut)
        notes << kCutByTheTransfer();
    else if (mCut)
        notes << kCutForTheView();
    if (mAsText)
        notes << kShownAsText();
    if (notes.isEmpty())
        return;
    // Paragraphs of their own, in no list or table of the page, set apart from the page's text.
    QTextBlockFormat block;
    block.setTopMargin(fontMetrics().height() / 2.0);
    QTextCharFormat text;
    text.setFontItalic(true);
    text.setForeground(palette().placeholderText());
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    for (const QString &note : std::as_const(notes)) {
        if (!document()->isEmpty())
            end.insertBlock(block, text);
        end.insertText(note, text);
    }
}

void ReleaseNotesView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    if (!mPage.isEmpty() && textWidth() != mWidth)
        mNewWidth.start();
}

int ReleaseNotesView::textWidth() const
{
    // The view's own width, with room kept for the scroll bar: a scroll bar that comes or goes as
    // the page comes in does not make the page again.
    return std::max(1, width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width());
}
