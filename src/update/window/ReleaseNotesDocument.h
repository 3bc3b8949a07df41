#pragma once
// A release-notes page made ready for the viewer, off the GUI thread. The page comes from the
// network, up to 4 MiB of any shape. It is read as rich text, with what it sets of sizes and
// spacing left out (ReleaseNotesText::withoutLayoutStyle), when its structure is one the viewer
// lays out in pieces (no deep nesting, no tables too large or too deep to lay out at once, few
// images) and its elements few enough for the importer's memory, with every paragraph longer than
// kMaxParagraph broken into several. The document is then cut into chunks the view appends one at a time, and
// each chunk is first appended here to a document laid out at the view's width, in the view's font: what that
// costs on this thread is what the view's append costs on the GUI thread. A chunk over the budget is halved;
// a single piece of the page over it turns the whole page to plain text (ReleaseNotesText::toText), in
// paragraphs of at most kMaxParagraph whose lines are kept apart by line separators. What the view
// holds of a page laid out is kept within kMostLayoutBytes, as estimated from each chunk laid out
// here: the page is cut before the chunk that would pass it, as the transfer cuts a page at its
// bound. Nothing a page refers to is loaded.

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
        bool endsPage = false;
        bool asText = false;
        bool cut = false; // the page ends here, short of its end: the rest is not shown
        // The formats of the page's first paragraph, which no fragment carries.
        QTextBlockFormat firstBlockFormat;
        QTextCharFormat firstCharFormat;
    };

    // Makes the chunks of a page (its bytes, decoded as the page declares, else as UTF-8) and
    // hands them to deliver in order; deliver answers false to stop. cancelled is asked between
    // pieces of the work. Runs on any thread but the GUI thread; the documents it makes belong
    // to it. True when the page was delivered to its end.
    static bool prepare(const QByteArray &page, const Layout &layout, const std::function<bool()> &cancelled,
                        const std::function<bool(Chunk &&)> &deliver);

    // The longest paragraph laid out at once, in characters.
    static constexpr qsizetype kMaxParagraph = 4000;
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

    // What a document laid out holds, estimated from its paragraphs, their lines and their
    // characters.
    [[nodiscard]] static qsizetype layoutBytes(const QTextDocument &document);

protected:
    // Nothing, for every resource: no image, style sheet or page is read, from a file or from
    // anywhere else.
    [[nodiscard]] QVariant loadResource(int type, const QUrl &name) override;

private:
    [[nodiscard]] bool breakLongParagraphs(const std::function<bool()> &cancelled);
};
