#pragma once
// The release-notes viewer: a text browser that renders the page the update feed names and
// loads nothing of its own. Images, style sheets and any other resource a page refers to stay
// unloaded (a page must not make the program read local files or reach other hosts), and links
// are handed to the window rather than followed here. A page is made ready for display on a
// thread of its own (ReleaseNotesDocument), so that no page within the transfer's bound holds
// up the window.

#include <QTextBrowser>

class ReleaseNotesView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit ReleaseNotesView(QWidget *parent);
    [[nodiscard]] QVariant loadResource(int type, const QUrl &name) override;

    // Shows a page (its bytes as received) once it is ready; pageShown follows. Replaces the
    // page shown, and a page still being made is dropped.
    void showPage(QByteArray page);
    // Empties the view, also of a page still being made.
    void clearPage();

signals:
    void pageShown();

private:
    quint64 mGeneration = 0; // of the last page asked for
};
