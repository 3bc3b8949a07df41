#pragma once
// The update feed reader: an RSS document with appcast attributes, read without namespace
// processing. Elements match on their local name (the part after any prefix) without regard to
// case; attributes are looked up by the name written in the document, prefix included; an
// element's text is its first plain text child (CDATA does not count). Pure: the caller shows
// messages and opens the window.

#include <QByteArray>
#include <QString>

namespace UpdaterEngine {

// The offer made by the first item newer than the running version.
struct AppcastOffer {
    QString version;
    QString releaseNotes;
    QString installerURL;
    qint64 installerLength = 0;
    QString installerMD5;
};

struct AppcastResult {
    // False when the text is not a well-formed XML document (empty included).
    bool parsed = false;
    bool FoundCurrentVersion = false;
    bool FoundOldVersion = false;
    bool FoundNewVersion = false;
    AppcastOffer offer; // valid when FoundNewVersion
};

// Walks rss > channel > item in document order and takes the first item whose enclosure's
// version is newer than shortVersion; language picks among an item's release-notes links.
[[nodiscard]] AppcastResult ReadAppcast(const QByteArray &text, const QString &shortVersion,
                                        const QString &language);

} // namespace UpdaterEngine
