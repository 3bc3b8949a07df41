#include "update/window/ReleaseNotesDocument.h"

#include "update/ReleaseNotesText.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <ctime>

namespace {

enum class Outcome {
    Delivered,
    Cut, // delivered up to what the view holds: the page ends there
    Stopped,
    OverBudget,
};

// What a paragraph laid out holds (its block, its layout and their formats), each of its lines,
// and each of its characters, in bytes.
constexpr qsizetype kParagraphBytes = 700;
constexpr qsizetype kLineBytes = 100;
constexpr qsizetype kCharacterBytes = 4;
// The characters of a page's first chunk, at most.
constexpr int kFirstChunkChars = 4 * 1024;
// A page's start, read first as a part of its own so that the reader sees it before the rest is
// read, in characters of its HTML.
constexpr qsizetype kFirstPartChars = 16 * 1024;

// Where a chunk may end: the last position of a piece of the page.
struct Piece {
    int end = 0;
};

// Whether a chunk may end between two paragraphs of the top level: not within a numbered list,
// whose second half would be numbered from one again. A list of bullets cut in two is two lists
// that look as one.
bool mayEndBetween(const QTextBlock &previous, const QTextBlock &next)
{
    QTextList *list = previous.textList();
    if (!list || list != next.textList())
        return true;
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// The pieces of a page: its paragraphs of the top level and its tables, and its numbered lists
// whole.
QList<Piece> piecesOf(QTextDocument &document)
{
    QList<Piece> pieces;
    QTextBlock previous;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        if (previous.isValid() && mayEndBetween(previous, block))
            pieces.append(Piece{previous.position() + previous.length() - 1});
        previous = block;
    }
    pieces.append(Piece{document.characterCount() - 1});
    return pieces;
}

// The view's append of a chunk, made here: into a document laid out at the view's width, in the
// view's font, what it took of this thread's processor time and what the view holds of it.
class TrialAppend {
public:
    struct Cost {
        double ms = 0;
        qsizetype bytes = 0;
    };

    explicit TrialAppend(const ReleaseNotesDocument::Layout &layout)
    {
        mTrial.setUndoRedoEnabled(false);
        mTrial.setDefaultFont(layout.font);
        mTrial.setDefaultTextOption(layout.option);
        mTrial.setPageSize(QSizeF(layout.width, -1));
        (void)mTrial.documentLayout();
    }

    [[nodiscard]] Cost of(const ReleaseNotesDocument::Chunk &chunk)
    {
        mTrial.clear();
        QTextCursor end(&mTrial);
        if (chunk.startsPage || chunk.startsPart) {
            end.setBlockFormat(chunk.firstBlockFormat);
            end.setBlockCharFormat(chunk.firstCharFormat);
        }
        const double before = ReleaseNotesDocument::threadMs();
        end.insertFragment(chunk.fragment);
        (void)mTrial.documentLayout()->blockBoundingRect(mTrial.lastBlock());
        Cost cost{ReleaseNotesDocument::threadMs() - before, 0};
        for (QTextBlock block = mTrial.begin(); block.isValid(); block = block.next())
            cost.bytes += ReleaseNotesDocument::layoutBytes(block);
        return cost;
    }

private:
    ReleaseNotesDocument mTrial;
};

// How many characters the next chunk may hold: it shrinks to half a chunk the view would take too
// long over, as measured here times what the view was seen to take over that, and grows while
// chunks cost the view little. It starts small, so that the page's start is shown soon.
class ChunkSizer {
public:
    explicit ChunkSizer(const std::function<double()> &viewFactor) : mViewFactor(viewFactor) {}

    [[nodiscard]] int target() const { return mTarget; }
    // Whether a chunk of chars characters that measured ms here fits; shrinks or grows the next.
    [[nodiscard]] bool fits(double ms, int chars)
    {
        const double factor =
            std::max(1.0, mViewFactor ? mViewFactor() : ReleaseNotesDocument::kFirstViewFactor);
        const double viewMs = ms * factor;
        if (viewMs > ReleaseNotesDocument::kChunkBudgetMs) {
            mTarget = std::max(1, chars / 2);
            return false;
        }
        if (viewMs < ReleaseNotesDocument::kChunkBudgetMs / 4)
            mTarget = std::min(ReleaseNotesDocument::kChunkChars, std::max(mTarget, chars) * 2);
        return true;
    }
    // A chunk would take the view past what it holds of a page.
    void shrink(int chars) { mTarget = std::max(1, chars / 2); }

private:
    const std::function<double()> &mViewFactor;
    int mTarget = kFirstChunkChars;
};

// Where a document stands in its page: it starts the page or goes on from a part before, it ends
// the page or a part follows; and what the view holds of the page so far.
struct PartOfPage {
    bool startsPage = true;
    bool endsPage = true;
    qsizetype held = 0;
};

// Hands the page over in chunks of pieces.
class ChunkDealer {
public:
    ChunkDealer(QTextDocument &page, bool asText, const ReleaseNotesDocument::Layout &layout,
                const std::function<double()> &viewFactor, PartOfPage &part)
        : mPage(page), mAsText(asText), mWidth(layout.width), mPart(part), mHeld(part.held),
          mPieces(piecesOf(page)), mTrial(layout), mSizer(viewFactor)
    {
    }

    [[nodiscard]] Outcome run(const std::function<bool()> &cancelled,
                              const std::function<bool(ReleaseNotesDocument::Chunk &&)> &deliver)
    {
        while (mNext < mPieces.size()) {
            if (cancelled())
                return Outcome::Stopped;
            const qsizetype last = lastPieceWithin(mSizer.target());
            ReleaseNotesDocument::Chunk next = chunk(last);
            const TrialAppend::Cost cost = mTrial.of(next);
            const int chars = mPieces.at(last).end - mStart;
            if (mHeld + cost.bytes > ReleaseNotesDocument::kMostLayoutBytes) {
                if (last > mNext) {
                    mSizer.shrink(chars);
                    continue;
                }
                // The view keeps no more of the page: it ends before this piece.
                return deliver(cutShort()) ? Outcome::Cut : Outcome::Stopped;
            }
            if (!mSizer.fits(cost.ms, chars)) {
                if (last > mNext)
                    continue;
                // One piece of the page over the budget: rich text costs the view too much. Plain
                // text is delivered whatever its pieces take, each one short paragraph.
                if (!mAsText)
                    return Outcome::OverBudget;
            }
            next.measuredMs = cost.ms;
            if (!deliver(std::move(next)))
                return Outcome::Stopped;
            mHeld += cost.bytes;
            mStart = mPieces.at(last).end + 1;
            mNext = last + 1;
        }
        return Outcome::Delivered;
    }

private:
    // The last piece of a chunk of at most target characters, and of one piece at least.
    [[nodiscard]] qsizetype lastPieceWithin(int target) const
    {
        qsizetype last = mNext;
        while (last + 1 < mPieces.size() && mPieces.at(last + 1).end - mStart <= target)
            ++last;
        return last;
    }
    [[nodiscard]] ReleaseNotesDocument::Chunk emptyChunk() const
    {
        ReleaseNotesDocument::Chunk chunk;
        chunk.width = mWidth;
        chunk.startsPage = mStart == 0 && mPart.startsPage;
        chunk.startsPart = mStart == 0 && !mPart.startsPage;
        chunk.asText = mAsText;
        if (mStart == 0) {
            chunk.firstBlockFormat = mPage.firstBlock().blockFormat();
            chunk.firstCharFormat = mPage.firstBlock().charFormat();
        }
        return chunk;
    }
    // The chunk from the first piece not delivered to piece last.
    [[nodiscard]] ReleaseNotesDocument::Chunk chunk(qsizetype last) const
    {
        ReleaseNotesDocument::Chunk chunk = emptyChunk();
        chunk.endsPage = last + 1 == mPieces.size() && mPart.endsPage;
        QTextCursor range(&mPage);
        range.setPosition(mStart == 0 ? 0 : mStart - 1);
        range.setPosition(mPieces.at(last).end, QTextCursor::KeepAnchor);
        chunk.fragment = QTextDocumentFragment(range);
        return chunk;
    }
    // The page's end, short of its end.
    [[nodiscard]] ReleaseNotesDocument::Chunk cutShort() const
    {
        ReleaseNotesDocument::Chunk chunk = emptyChunk();
        chunk.endsPage = true;
        chunk.cut = true;
        return chunk;
    }

    QTextDocument &mPage;
    const bool mAsText;
    const int mWidth;
    const PartOfPage &mPart;
    qsizetype &mHeld; // what the chunks delivered hold in the view
    const QList<Piece> mPieces;
    TrialAppend mTrial;
    ChunkSizer mSizer;
    int mStart = 0;      // where the text not delivered starts
    qsizetype mNext = 0; // the first piece not delivered
};

QString boundedText(QString html)
{
    // A paragraph of the view for every line would make hundreds of thousands of them: lines
    // are kept apart by line separators in paragraphs of at most kMaxTextParagraph.
    QString text =
        ReleaseNotesText::withMarksBounded(ReleaseNotesText::toText(html), ReleaseNotesDocument::kMostMarks);
    html = QString();
    text.replace(u'\n', QChar(QChar::LineSeparator));
    return ReleaseNotesText::breakLongLines(text, ReleaseNotesDocument::kMaxTextParagraph);
}

// The page's bytes, decoded as the page declares, else as UTF-8.
QString decoded(const QByteArray &page)
{
    auto decoder = QStringDecoder::decoderForHtml(page);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder(page);
}

} // namespace

namespace {

// The page's shape lets the view lay it out in pieces.
bool richShape(const ReleaseNotesText::Shape &shape)
{
    using D = ReleaseNotesDocument;
    return shape.depth <= D::kMaxDepth && shape.cells <= D::kMaxCells && shape.gridCells <= D::kMaxCells &&
           shape.tableDepth <= D::kMaxTableDepth && shape.images <= D::kMaxImages &&
           shape.tableWork <= D::kMaxTableWork && shape.elements <= D::kMaxElements;
}

struct Work {
    const ReleaseNotesDocument::Layout &layout;
    const std::function<bool()> &cancelled;
    const std::function<double()> &viewFactor;
    const std::function<bool(ReleaseNotesDocument::Chunk &&)> &deliver;
};

// A part of a page read as rich text and delivered; its text goes once read.
Outcome deliverRichPart(QString html, const Work &work, PartOfPage &part)
{
    ReleaseNotesDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(work.layout.font);
    document.setHtml(html);
    html = QString();
    if (!document.breakLongParagraphs(work.cancelled))
        return Outcome::Stopped;
    return ChunkDealer(document, false, work.layout, work.viewFactor, part).run(work.cancelled, work.deliver);
}

// The page read as rich text: its start first, then the rest. Its text goes as it is read (read
// again should the page turn to text): its memory goes back while the chunks are made.
Outcome deliverRich(QString html, const Work &work)
{
    ReleaseNotesText::Parts parts = ReleaseNotesText::splitAtTopLevel(html, kFirstPartChars);
    html = QString();
    PartOfPage part{true, parts.rest.isEmpty(), 0};
    const Outcome first = deliverRichPart(std::move(parts.first), work, part);
    if (first != Outcome::Delivered || parts.rest.isEmpty())
        return first;
    part.startsPage = false;
    part.endsPage = true;
    return deliverRichPart(std::move(parts.rest), work, part);
}

} // namespace

bool ReleaseNotesDocument::prepare(const QByteArray &page, const Layout &layout,
                                   const std::function<bool()> &cancelled,
                                   const std::function<double()> &viewFactor,
                                   const std::function<bool(Chunk &&)> &deliver)
{
    QString html = decoded(page);
    if (cancelled())
        return false;
    html = ReleaseNotesText::withoutLayoutStyle(html);
    if (cancelled())
        return false;
    const Work work{layout, cancelled, viewFactor, deliver};
    if (richShape(ReleaseNotesText::measure(html))) {
        switch (deliverRich(std::move(html), work)) {
        case Outcome::Delivered:
        case Outcome::Cut:
            return true;
        case Outcome::Stopped:
            return false;
        case Outcome::OverBudget:
            break;
        }
    }
    if (cancelled())
        return false;
    ReleaseNotesDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(layout.font);
    document.setPlainText(boundedText(html.isNull() ? decoded(page) : std::move(html)));
    PartOfPage whole;
    const Outcome outcome = ChunkDealer(document, true, layout, viewFactor, whole).run(cancelled, deliver);
    return outcome == Outcome::Delivered || outcome == Outcome::Cut;
}

qsizetype ReleaseNotesDocument::layoutBytes(const QTextBlock &block)
{
    const QTextLayout *laidOut = block.layout();
    return kParagraphBytes + kCharacterBytes * block.length() +
           kLineBytes * (laidOut ? laidOut->lineCount() : 0);
}

double ReleaseNotesDocument::threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QVariant ReleaseNotesDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

bool ReleaseNotesDocument::breakLongParagraphs(const std::function<bool()> &cancelled)
{
    QTextCursor cursor(this);
    // One edit: a cursor moved outside of one looks up its place in the paragraph's layout.
    cursor.beginEditBlock();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 <= kMaxParagraph)
            continue;
        if (cancelled()) {
            cursor.endEditBlock();
            return false;
        }
        // Every break of the paragraph is found first and made from the last one back, so that
        // the places of those before it stay as found.
        const QString text = block.text();
        const QList<ReleaseNotesText::Break> breaks = ReleaseNotesText::breaksOf(text, kMaxParagraph);
        const int start = block.position();
        for (auto it = breaks.crbegin(); it != breaks.crend(); ++it) {
            // A selection, not deleteChar, which finds the character's end in the paragraph's
            // layout.
            const int at = start + static_cast<int>(it->at);
            cursor.setPosition(at);
            if (it->replaces) {
                cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            cursor.insertBlock();
        }
    }
    cursor.endEditBlock();
    return true;
}
