/*
 * Folder paths are built by nested calls of child(), so the inner call has dealt with the parent
 * before the outer one uses it.
 */
#include "app/AppFolders.h"

#include "core/UserBaseFolders.h"
#include "core/VorloCore.h"

#include <QDir>
#include <stdexcept>

namespace AppFolders {

namespace {
QString child(const QString &parent, const QString &name)
{
    const QString path = QDir(parent).filePath(name);
    // mkdir() also returns false for a folder that is already there, so without the exists() test
    // each later start would log an error.
    if (!QDir(path).exists() && !QDir().mkdir(path))
        VorloCore::Log(VorloCore::kError, QStringLiteral("Could not create folder ") + path);
    return path;
}
} // namespace

AppFolderSet SetupApplicationFolders(const QString &dataBase, const QString &supportBase)
{
    // Checked before the disk is touched: an empty base would make the paths relative, and the
    // folders would land in the working directory.
    if (dataBase.isEmpty() || supportBase.isEmpty())
        throw std::runtime_error("the per-user data folder is not available");
    // The bases themselves may not exist yet on a fresh account.
    QDir().mkpath(dataBase);
    QDir().mkpath(supportBase);
    AppFolderSet set;
    set.supportFolder =
        child(child(dataBase, QStringLiteral("Corvane Broadcast")), QStringLiteral("Glintar Control"));
    const QString program =
        child(child(supportBase, QStringLiteral("Corvane Broadcast")), QStringLiteral("Glintar Control"));
    set.cacheFolderItem = child(program, QStringLiteral("Cache"));
    return set;
}

QString defaultBase()
{
    return UserBaseFolders::dataHome();
}

} // namespace AppFolders
