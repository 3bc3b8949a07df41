#pragma once
// A release-notes page made ready for the viewer, off the GUI thread. The page comes from the
// network, up to 4 MiB of any shape. It is read as rich text, with what it sets of sizes and
// spacing left out (ReleaseNotesText::withoutLayoutStyle), when its structure is one the viewer
// lays out in pieces (no deep nesting, no tables too large or too deep to lay out at once, few
// images) and its elements few enough for the importer's memory, with every paragraph longer than
// kMaxParagraph broken into several. The document is then cut into chunks the view appends one at
// a time (at paragraphs of the top level, tables and numbered lists whole), and each chunk is first
// appended here to a document laid out at the view's width, in the view's font: a chunk holds what
// the view appends within its budget, as that append measured here times what the view was seen to
// take over it. A single piece of the page over the budget turns the whole page to plain text
// (ReleaseNotesText::toText), in paragraphs of at most kMaxTextParagraph whose lines are kept apart
// by line separators, with at most kMostMarks combining marks on a letter. What the view holds of
// a page laid out is kept within kMostLayoutBytes, as estimated from each chunk laid out here: the
// page is cut before the chunk that would pass it, as the transfer cuts a page at its bound.
// Nothing a page refers to is loaded.

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <functional>

class ReleaseNotesDocument final : public QTextDocument {
    Q_OBJECT
public:
    explicit ReleaseNotesDocument(QObject *parent = nullptr) : QTextDocument(parent) {}

    // What the view lays a page out with.
    struct Layout {
        int width = 0; // of the text, in pixels
        QFont font;
        QTextOption option;
    };

    // A piece of a page, to be appended at the end of the view's document.
    struct Chunk {
        QTextDocumentFragment fragment;
        int width = 0;           // the text's width it was measured at
        bool startsPage = false; // the view empties itself first (also when a page turns to text)
        bool startsPart = false; // a paragraph of its own: the page was read in parts
        bool endsPage = false;
        bool asText = false;
        bool cut = false; // the page ends here, short of its end: the rest is not shown
        // The processor time its layout took here.
        double measuredMs = 0;
        // The formats of the page's (or the part's) first paragraph, which no fragment carries.
        QTextBlockFormat firstBlockFormat;
        QTextCharFormat firstCharFormat;
    };

    // Makes the chunks of a page (its bytes, decoded as the page declares, else as UTF-8) and
    // hands them to deliver in order; deliver answers false to stop. cancelled is asked between
    // pieces of the work; viewFactor, before each chunk, how many times what a chunk's layout took
    // here the view took to append one (empty: kFirstViewFactor). Runs on any thread but the GUI
    // thread; the documents it makes belong to it. True when the page was delivered to its end.
    static bool prepare(const QByteArray &page, const Layout &layout, const std::function<bool()> &cancelled,
                        const std::function<double()> &viewFactor,
                        const std::function<bool(Chunk &&)> &deliver);

    // The longest paragraph laid out at once, in characters, and in a page made plain text (lines
    // kept apart by line separators, so that a break at a line's end looks like any other).
    static constexpr qsizetype kMaxParagraph = 4000;
    static constexpr qsizetype kMaxTextParagraph = 1000;
    // The combining marks a letter carries in a page made plain text, at most: the Unicode
    // stream-safe form's bound, which no script's text needs more than.
    static constexpr qsizetype kMostMarks = 30;
    // The shape up to which a page is read as rich text.
    static constexpr int kMaxDepth = 256;
    static constexpr qsizetype kMaxCells = 3000;
    static constexpr int kMaxTableDepth = 8;
    static constexpr qsizetype kMaxImages = 100;
    static constexpr qsizetype kMaxTableWork = 256 * 1024;
    // The importer holds some 700 bytes for every element while it reads a page.
    static constexpr qsizetype kMaxElements = 40'000;
    // What the view's document may hold of a page laid out, as estimated by layoutBytes.
    static constexpr qsizetype kMostLayoutBytes = 24 * 1024 * 1024;
    // The processor time one append may take, and the most characters a chunk holds.
    static constexpr double kChunkBudgetMs = 20;
    static constexpr int kChunkChars = 32 * 1024;
    // What the view's append of a chunk takes over this thread's layout of it, before the view
    // says.
    static constexpr double kFirstViewFactor = 2;

    // Breaks every paragraph longer than kMaxParagraph into several (ReleaseNotesText::breaksOf);
    // false when cancelled said to stop.
    [[nodiscard]] bool breakLongParagraphs(const std::function<bool()> &cancelled);
    // What a paragraph laid out holds, estimated from its lines and its characters.
    [[nodiscard]] static qsizetype layoutBytes(const QTextBlock &block);
    // This thread's processor time, in milliseconds: the work itself, whatever else the machine
    // runs.
    [[nodiscard]] static double threadMs();

protected:
    // Nothing, for every resource: no image, style sheet or page is read, from a file or from
    // anywhere else.
    [[nodiscard]] QVariant loadResource(int type, const QUrl &name) override;
};
