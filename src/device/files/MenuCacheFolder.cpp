#include "device/files/MenuCacheFolder.h"

#include "core/VorloCore.h"

#include <stdexcept>

namespace MenuCacheFolder {

bool ClearMenuCache(const QString &cacheFolder)
{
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
