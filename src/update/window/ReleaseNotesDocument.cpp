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

// This thread's processor time, in milliseconds: the work itself, whatever else the machine
// runs.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

enum class Outcome { Delivered, Stopped, OverBudget };

// What a paragraph laid out holds (its block, its layout and their formats), each of its lines,
// and each of its characters, in bytes.
constexpr qsizetype kParagraphBytes = 700;
constexpr qsizetype kLineBytes = 100;
constexpr qsizetype kCharacterBytes = 4;

// Where a chunk may end: after each paragraph of the top level, but within no list (a list cut in
// two would be two lists), and at the document's end.
QList<int> chunkEnds(QTextDocument &document)
{
    QList<int> ends;
    QTextBlock previous;
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        if (previous.isValid() && !(previous.textList() && previous.textList() == block.textList()))
            ends.append(previous.position() + previous.length() - 1);
        previous = block;
    }
    ends.append(document.characterCount() - 1);
    return ends;
}

Outcome deliverInChunks(QTextDocument &page, bool asText, const ReleaseNotesDocument::Layout &layout,
                        const std::function<bool()> &cancelled,
                        const std::function<bool(ReleaseNotesDocument::Chunk &&)> &deliver)
{
    ReleaseNotesDocument trial;
    trial.setUndoRedoEnabled(false);
    trial.setDefaultFont(layout.font);
    trial.setDefaultTextOption(layout.option);
    trial.setPageSize(QSizeF(layout.width, -1));
    (void)trial.documentLayout();

    const QList<int> ends = chunkEnds(page);
    const QTextBlock first = page.firstBlock();
    qsizetype held = 0; // what the chunks delivered hold in the view
    int start = 0;
    qsizetype next = 0; // the first end not yet delivered
    int target = ReleaseNotesDocument::kChunkChars;
    while (next < ends.size()) {
        if (cancelled())
            return Outcome::Stopped;
        qsizetype last = next;
        while (last + 1 < ends.size() && ends[last + 1] - start <= target)
            ++last;
        QTextCursor range(&page);
        range.setPosition(start == 0 ? 0 : start - 1);
        range.setPosition(ends[last], QTextCursor::KeepAnchor);
        ReleaseNotesDocument::Chunk chunk;
        chunk.fragment = QTextDocumentFragment(range);
        chunk.width = layout.width;
        chunk.startsPage = start == 0;
        chunk.endsPage = last + 1 == ends.size();
        chunk.asText = asText;
        if (chunk.startsPage) {
            chunk.firstBlockFormat = first.blockFormat();
            chunk.firstCharFormat = first.charFormat();
        }

        // The view's append, here: the fragment copied in and laid out.
        trial.clear();
        QTextCursor end(&trial);
        if (chunk.startsPage) {
            end.setBlockFormat(chunk.firstBlockFormat);
            end.setBlockCharFormat(chunk.firstCharFormat);
        }
        const double before = threadMs();
        end.insertFragment(chunk.fragment);
        (void)trial.documentLayout()->blockBoundingRect(trial.lastBlock());
        const double took = threadMs() - before;
        const qsizetype bytes = ReleaseNotesDocument::layoutBytes(trial);
        if (held + bytes > ReleaseNotesDocument::kMostLayoutBytes) {
            if (last > next) {
                target = std::max(1, (ends[last] - start) / 2);
                continue;
            }
            // The view keeps no more of the page: it ends before this piece.
            ReleaseNotesDocument::Chunk shortOfTheEnd;
            shortOfTheEnd.width = layout.width;
            shortOfTheEnd.startsPage = chunk.startsPage;
            shortOfTheEnd.endsPage = true;
            shortOfTheEnd.asText = asText;
            shortOfTheEnd.cut = true;
            shortOfTheEnd.firstBlockFormat = chunk.firstBlockFormat;
            shortOfTheEnd.firstCharFormat = chunk.firstCharFormat;
            return deliver(std::move(shortOfTheEnd)) ? Outcome::Delivered : Outcome::Stopped;
        }
        if (took > ReleaseNotesDocument::kChunkBudgetMs) {
            if (last > next) {
                target = std::max(1, (ends[last] - start) / 2);
                continue;
            }
            // One piece of the page over the budget: rich text costs the view too much. Plain
            // text is delivered whatever its pieces take, each at most one paragraph.
            if (!asText)
                return Outcome::OverBudget;
        } else if (took < ReleaseNotesDocument::kChunkBudgetMs / 4) {
            target = std::min(ReleaseNotesDocument::kChunkChars, target * 2);
        }
        if (!deliver(std::move(chunk)))
            return Outcome::Stopped;
        held += bytes;
        start = ends[last] + 1;
        next = last + 1;
    }
    return Outcome::Delivered;
}

QString boundedText(QString html)
{
    // A paragraph of the view for every line would make hundreds of thousands of them: lines
    // are kept apart by line separators in paragraphs of at most kMaxParagraph.
    QString text = ReleaseNotesText::toText(html);
    html = QString();
    text.replace(u'\n', QChar(QChar::LineSeparator));
    return ReleaseNotesText::breakLongLines(text, ReleaseNotesDocument::kMaxParagraph);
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

bool ReleaseNotesDocument::prepare(const QByteArray &page, const Layout &layout,
                                   const std::function<bool()> &cancelled,
                                   const std::function<bool(Chunk &&)> &deliver)
{
    QString html = decoded(page);
    if (cancelled())
        return false;
    html = ReleaseNotesText::withoutLayoutStyle(html);
    if (cancelled())
        return false;
    const ReleaseNotesText::Shape shape = ReleaseNotesText::measure(html);
    const bool rich = shape.depth <= kMaxDepth && shape.cells <= kMaxCells && shape.gridCells <= kMaxCells &&
                      shape.tableDepth <= kMaxTableDepth && shape.images <= kMaxImages &&
                      shape.tableWork <= kMaxTableWork && shape.elements <= kMaxElements;
    if (rich) {
        ReleaseNotesDocument document;
        document.setUndoRedoEnabled(false);
        document.setDefaultFont(layout.font);
        document.setHtml(html);
        // Read again should the page turn to text: its memory goes back while the chunks are made.
        html = QString();
        if (!document.breakLongParagraphs(cancelled))
            return false;
        switch (deliverInChunks(document, false, layout, cancelled, deliver)) {
        case Outcome::Delivered:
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
    return deliverInChunks(document, true, layout, cancelled, deliver) == Outcome::Delivered;
}

qsizetype ReleaseNotesDocument::layoutBytes(const QTextDocument &document)
{
    qsizetype bytes = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *laidOut = block.layout();
        bytes += kParagraphBytes + kCharacterBytes * block.length() +
                 kLineBytes * (laidOut ? laidOut->lineCount() : 0);
    }
    return bytes;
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
