#include "core/DialogFolder.h"

#include "platform/folders/UserFolders.h"

#include <QDir>
#include <QFileInfo>

QString DialogFolder::startFolder() const
{
    if (!mLastFolder.isEmpty() && QFileInfo(mLastFolder).isDir())
        return mLastFolder;
    return UserFolders::documentsFolder();
}

QString DialogFolder::proposedPath(const QString &fileName) const
{
    return QDir(startFolder()).filePath(fileName);
}

void DialogFolder::chosen(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return;
    mLastFolder = QFileInfo(path).absolutePath();
}
