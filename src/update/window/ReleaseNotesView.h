#pragma once
// The release-notes viewer: a text browser that renders the page the update feed names and
// loads nothing of its own. Images, style sheets and any other resource a page refers to stay
// unloaded (a page must not make the program read local files or reach other hosts), and links
// are handed to the window rather than followed here.

#include <QTextBrowser>

class ReleaseNotesView final : public QTextBrowser {
    Q_OBJECT
public:
    explicit ReleaseNotesView(QWidget *parent);
    [[nodiscard]] QVariant loadResource(int type, const QUrl &name) override;
};
