#pragma once
// The menu-cache folder as a whole: the preferences window's "Clear Menu Cache" command.

#include <QString>

namespace MenuCacheFolder {

// Deletes everything inside the cache folder (links as links, never followed); the folder
// itself stays. Every unit connected afterwards downloads its menus afresh and writes a new
// cache file. False, with a level-3 line, when there is no such folder, and for an empty path,
// the root folder or the home folder, which are refused.
bool ClearMenuCache(const QString &cacheFolder);

} // namespace MenuCacheFolder
