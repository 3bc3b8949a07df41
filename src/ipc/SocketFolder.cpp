/*
 * Picks the folder for the sockets, accepts it only when checkPrivate finds it private, and builds
 * the socket paths inside it. A folder that fails is reported through Location::error, and no
 * other place is tried. removeStaleSocket works apart from this, on one path, before a listener
 * takes it.
 */
#include "ipc/SocketFolder.h"

#include "platform/peer/PeerCredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace SocketFolder {

QString checkPrivate(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("IPC folder does not exist: ") + folder;
    // QFileInfo looks through links, so isDir() alone would accept a link to a directory.
    if (info.isSymLink() || !info.isDir())
        return QStringLiteral("IPC folder is not a directory: ") + folder;
    if (static_cast<qint64>(info.ownerId()) != Peer::SystemCredentialSource().currentUserId())
        return QStringLiteral("IPC folder belongs to another user: ") + folder;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // One bit is enough to refuse: 0750 fails on the group's read and execute bits, 0700 passes.
    if (info.permissions() & others)
        return QStringLiteral("IPC folder is open to other users: ") + folder;
    return {};
}

Location locate()
{
    QString folder = qEnvironmentVariable(kOverrideVariable);
    if (!folder.isEmpty()) {
        if (!QFileInfo::exists(folder)) {
            if (!QDir().mkpath(folder))
                return {{}, QStringLiteral("IPC folder could not be made: ") + folder};
            // Only a folder made here has its mode set. One that already exists must pass
            // checkPrivate as it is.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            return {{}, QStringLiteral("No runtime folder for the IPC sockets")};
    }
    folder = QDir(folder).absolutePath();
    if (QString why = checkPrivate(folder); !why.isEmpty())
        return {{}, why};
    return {folder, {}};
}

QString listenerPath(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kListenerName);
}

QString talkerPath(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kTalkerName);
}

bool removeStaleSocket(const QString &path, QString *why)
{
    const QFileInfo info(path);
    // exists() is false for a link whose target is gone, so without isSymLink() such a link would
    // count as a free path.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!Peer::isOwnSocketFile(path)) {
        if (why)
            *why = QStringLiteral("Not a socket of ours, left alone: ") + path;
        return false;
    }
    if (!QFile::remove(path)) {
        if (why)
            *why = QStringLiteral("Stale socket could not be removed: ") + path;
        return false;
    }
    return true;
}

} // namespace SocketFolder
