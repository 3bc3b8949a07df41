#include "device/files/MenuCacheFolder.h"

#include "core/VorloCore.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace MenuCacheFolder {

bool ClearMenuCache(const QString &cacheFolder)
{
    // Only ever the program's own cache folder: a setting gone wrong must not empty the whole
    // disk or the user's home.
    const QString canonical = QFileInfo(cacheFolder).canonicalFilePath();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (!cacheFolder.isEmpty() && (canonical == QDir::rootPath() || (!home.isEmpty() && canonical == home))) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Clear Menu Cache: refused to empty ") + cacheFolder);
        return false;
    }
    try {
        VorloCore::DeleteFolderContents(cacheFolder);
    } catch (const std::invalid_argument &) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Clear Menu Cache: no cache folder ") + cacheFolder);
        return false;
    }
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Menu cache cleared: ") + cacheFolder);
    return true;
}

} // namespace MenuCacheFolder
