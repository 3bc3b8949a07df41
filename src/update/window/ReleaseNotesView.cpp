#include "update/window/ReleaseNotesView.h"

#include "core/VorloCore.h"
#include "update/window/ReleaseNotesPreparer.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace {
// How long a new size must hold before the page is made again for it.
constexpr int kNewWidthDelayMs = 150;
} // namespace

ReleaseNotesView::ReleaseNotesView(QWidget *parent) : QTextBrowser(parent)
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
    ReleaseNotesPreparer::instance().cancel(this);
}

QVariant ReleaseNotesView::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

void ReleaseNotesView::clearPage()
{
    ReleaseNotesPreparer::instance().cancel(this);
    mNewWidth.stop();
    mGeneration = 0;
    mPage.clear();
    mAsText = false;
    mCut = false;
    clear();
}

void ReleaseNotesView::showPage(QByteArray page)
{
    mPage = std::move(page);
    clear();
    if (mPage.isEmpty()) {
        // Nothing to make: an empty page is shown as it is.
        ReleaseNotesPreparer::instance().cancel(this);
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
    ReleaseNotesDocument::Layout layout;
    layout.width = textWidth();
    layout.font = document()->defaultFont();
    layout.option = document()->defaultTextOption();
    ReleaseNotesPreparer::Job job;
    job.page = mPage;
    job.layout = layout;
    job.owner = this;
    ReleaseNotesView *view = this;
    job.deliver = [view](quint64 generation, ReleaseNotesDocument::Chunk &&chunk) {
        // The view is alive here: it cancels under the preparer's lock before it goes.
        QMetaObject::invokeMethod(
            view, [view, generation, chunk = std::move(chunk)] { view->take(generation, chunk); },
            Qt::QueuedConnection);
    };
    mGeneration = ReleaseNotesPreparer::instance().start(std::move(job));
}

void ReleaseNotesView::take(quint64 generation, const ReleaseNotesDocument::Chunk &chunk)
{
    if (generation != mGeneration)
        return; // cleared, or another page or width asked for since
    ReleaseNotesPreparer::instance().taken(generation);
    if (chunk.startsPage) {
        clear();
        mWidth = chunk.width;
        setLineWrapColumnOrWidth(chunk.width);
        QTextCursor start(document());
        start.setBlockFormat(chunk.firstBlockFormat);
        start.setBlockCharFormat(chunk.firstCharFormat);
    }
    // Appended away from the view's own cursor, which stays where the reader left it.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertFragment(chunk.fragment);
    if (chunk.endsPage) {
        mAsText = chunk.asText;
        mCut = chunk.cut;
        if (mCut)
            VorloCore::Log(VorloCore::kInfo,
                           QStringLiteral("Release notes shown up to %1 characters of a longer page.")
                               .arg(document()->characterCount() - 1));
        emit pageShown();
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
