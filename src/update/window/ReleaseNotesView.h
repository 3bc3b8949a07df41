#pragma once
// The release-notes viewer: a text browser that renders the page the update feed names and
// loads nothing of its own. Images, style sheets and any other resource a page refers to stay
// unloaded (a page must not make the program read local files or reach other hosts), and links
// are handed to the window rather than followed here. A page is made ready for display on the
// preparer's thread (ReleaseNotesPreparer), at the view's width, and comes in chunks, one appended
// and laid out per turn of the event loop, each one whose append, as measured there and as the
// view was seen to take, is within its budget: no page within the transfer's bound holds up the
// window, and none takes the view more memory than the preparer keeps for a page (a page past it
// is shown up to there, as a page cut at the transfer's bound). The text is laid out at the width
// it was made for; a new width makes the page ready again. A line after the last text shown
// tells the reader where a page was cut short and that a page is shown without its formatting.

#include <QTextBrowser>
#include <QTimer>
#include <memory>

#include "update/window/ReleaseNotesDocument.h"

class ReleaseNotesPreparer;

class ReleaseNotesView final : public QTextBrowser {
    Q_OBJECT
public:
    // A view whose pages preparer makes ready; with none, a page shown is logged and left out.
    ReleaseNotesView(std::shared_ptr<ReleaseNotesPreparer> preparer, QWidget *parent);
    ~ReleaseNotesView() override;
    [[nodiscard]] QVariant loadResource(int type, const QUrl &name) override;

    // How much of its page a transfer received.
    enum class Received {
        Whole,
        Cut, // the transfer kept the page's first bytes, up to its bound, and the rest is lost
    };
    // Shows a page (its bytes as received) as it is made ready; pageShown follows its last
    // chunk. Replaces the page shown, and a page still being made is dropped. A page cut short is
    // shown to the end of its last whole word.
    void showPage(QByteArray page, Received received = Received::Whole);
    // Empties the view, also of a page still being made.
    void clearPage();
    // True when the page shown was made plain text for its shape or its cost.
    [[nodiscard]] bool shownAsText() const { return mAsText; }
    // True when the page shown ends short of its end, for what it would take the view.
    [[nodiscard]] bool shownCut() const { return mCut; }

    // The lines after the last text of a page: where it was cut, and that it is shown without its
    // formatting (localizable; the language code is ignored).
    [[nodiscard]] static QString kCutByTheTransfer(const QString &language = {});
    [[nodiscard]] static QString kCutForTheView(const QString &language = {});
    [[nodiscard]] static QString kShownAsText(const QString &language = {});

signals:
    void pageShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepare();
    [[nodiscard]] int textWidth() const;
    void take(quint64 generation, const ReleaseNotesDocument::Chunk &chunk);
    void append(const ReleaseNotesDocument::Chunk &chunk);
    void endPage(const ReleaseNotesDocument::Chunk &last);
    // Appends the lines that say what of the page is not shown as written.
    void appendEndNotes();

    std::shared_ptr<ReleaseNotesPreparer> mPreparer;
    QByteArray mPage;        // the page shown, kept for a new width
    quint64 mGeneration = 0; // of the page asked for last
    int mWidth = 0;          // the text's width the page shown was made for
    Received mReceived = Received::Whole;
    bool mAsText = false;
    bool mCut = false;
    QTimer mNewWidth; // a resize makes the page ready again once the size holds
};
