#include "platform/folders/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace UserFolders {

namespace {

// Creates path and every missing parent with mode 0700; folders that exist are left as they
// are. True when path is a folder afterwards.
bool makeOwnerOnlyPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false; // a file in the folder's place
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makeOwnerOnlyPath(parent))
        return false;
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), S_IRWXU) == 0)
        return true;
    return QFileInfo(path).isDir(); // made by someone else in the meantime
}

} // namespace

PreferencesFolder preferencesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    if (!QDir::isAbsolutePath(folder)) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (!xdg.isEmpty())
            return {{}, QStringLiteral("XDG_CONFIG_HOME"), xdg};
        return {{}, QStringLiteral("HOME"), qEnvironmentVariable("HOME")};
    }
    return {makeOwnerOnlyPath(QDir::cleanPath(folder)) ? folder : QString(), {}, {}};
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir::isAbsolutePath(documents) && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

} // namespace UserFolders
