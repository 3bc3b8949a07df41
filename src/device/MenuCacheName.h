#pragma once
// The name of a unit's menu-cache file: modelNumber_swVersion_hwVersion.cached.json inside the
// cache folder. The three texts come from the unit, so each is made safe for a file name before
// it is joined; the names of ordinary units stay exactly as they always were, so cache files
// written by earlier versions still match.

#include <QString>

namespace MenuCacheName {

// Percent-encodes (%XX of the UTF-8 bytes) every character outside [A-Za-z0-9 ._+-] and a
// leading "." ("1.0" stays "1.0", "../x" becomes "%2E.%2Fx"). Never contains a path separator.
QString encodeComponent(const QString &text);

// "X1_1.0_3.cached.json" for model X1, software 1.0, hardware 3; each part encoded as above.
// A name too long for a file (with room for the writer's temporary name) has each part cut to
// 69 characters and "-" + 16 hex digits of a SHA-256 of the whole uncut name added before the
// suffix: at most 240 characters, the same for the same unit on every connect.
QString fileName(const QString &modelNumber, const QString &swVersion, const QString &hwVersion);

// The absolute path of the cache file inside cacheFolder, or the empty text when the folder is
// empty or the resolved path would not lie directly in it (logged at level 3).
QString filePath(const QString &cacheFolder, const QString &modelNumber, const QString &swVersion,
                 const QString &hwVersion);

} // namespace MenuCacheName
