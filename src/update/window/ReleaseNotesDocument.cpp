#include "update/window/ReleaseNotesDocument.h"

#include "update/ReleaseNotesText.h"

#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>

std::unique_ptr<ReleaseNotesDocument> ReleaseNotesDocument::make(const QByteArray &page)
{
    auto decoder = QStringDecoder::decoderForHtml(page);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder(page);

    std::unique_ptr<ReleaseNotesDocument> document(new ReleaseNotesDocument);
    document->setUndoRedoEnabled(false);
    const ReleaseNotesText::Shape shape = ReleaseNotesText::measure(html);
    document->mAsText = shape.depth > kMaxDepth || shape.cells > kMaxCells ||
                        shape.tableDepth > kMaxTableDepth || shape.images > kMaxImages;
    if (document->mAsText) {
        document->setPlainText(
            ReleaseNotesText::breakLongLines(ReleaseNotesText::toText(html), kMaxParagraph));
    } else {
        document->setHtml(html);
        document->breakLongParagraphs();
    }
    return document;
}

QVariant ReleaseNotesDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    Q_UNUSED(name);
    return {};
}

void ReleaseNotesDocument::breakLongParagraphs()
{
    QTextCursor cursor(this);
    // One edit: a cursor moved outside of one looks up its place in the paragraph's layout.
    cursor.beginEditBlock();
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 <= kMaxParagraph)
            continue;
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
}
