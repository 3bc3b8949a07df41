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

// variable when it holds an absolute path, else HOME joined with fallback.
BaseFolder baseFolder(const char *variable, const QString &fallback)
{
    BaseFolder folder;
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) {
        if (QDir::isAbsolutePath(value)) {
            folder.path = QDir::cleanPath(value);
            return folder;
        }
        folder.ignored.append({QString::fromLatin1(variable), value});
    }
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::rootPath();
    if (!QDir::isAbsolutePath(home)) {
        folder.ignored.append({QStringLiteral("HOME"), home});
        return folder;
    }
    folder.path = QDir::cleanPath(home + u'/' + fallback);
    return folder;
}

} // namespace

BaseFolder configHome()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

BaseFolder dataHome()
{
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

BaseFolder preferencesFolder()
{
    BaseFolder folder = configHome();
    if (!folder.path.isEmpty() && !makeOwnerOnlyPath(folder.path))
        folder.path.clear();
    return folder;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir::isAbsolutePath(documents) && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

} // namespace UserFolders
