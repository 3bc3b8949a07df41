#pragma once
// A release-notes page as the viewer shows it. The page comes from the network, up to 4 MiB of
// any shape, and is made into a document off the GUI thread: read as rich text when its
// structure is one the viewer lays out quickly, as plain text (ReleaseNotesText::toText) when it
// nests too deep or holds too many table cells, tables within tables or images, and with every
// paragraph longer than kMaxParagraph broken into several, since the viewer lays a paragraph out
// whole. It loads no resource a page refers to.

#include <QTextDocument>
#include <memory>

class ReleaseNotesDocument final : public QTextDocument {
    Q_OBJECT
public:
    // The document of a page (its bytes, decoded as the page declares, else as UTF-8). Safe on
    // any thread; the document belongs to the thread that made it. Never fails.
    [[nodiscard]] static std::unique_ptr<ReleaseNotesDocument> make(const QByteArray &page);
    // True when the page is shown as plain text for its shape.
    [[nodiscard]] bool shownAsText() const { return mAsText; }

    // The longest paragraph laid out at once, in characters.
    static constexpr qsizetype kMaxParagraph = 4000;
    // The shape up to which a page is read as rich text.
    static constexpr int kMaxDepth = 256;
    static constexpr qsizetype kMaxCells = 3000;
    static constexpr int kMaxTableDepth = 8;
    static constexpr qsizetype kMaxImages = 100;

protected:
    // Nothing, for every resource: no image, style sheet or page is read, from a file or from
    // anywhere else.
    [[nodiscard]] QVariant loadResource(int type, const QUrl &name) override;

private:
    ReleaseNotesDocument() = default;
    void breakLongParagraphs();
    bool mAsText = false;
};
