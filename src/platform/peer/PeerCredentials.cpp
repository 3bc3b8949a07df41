/*
 * Asks the kernel who holds the far end of a socket and who owns a socket file, so that callers
 * can compare process and user ids. A failed lookup gives nullopt or false, never a partly filled
 * result.
 */
#include "platform/peer/PeerCredentials.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Peer {

std::optional<Credentials> SystemCredentialSource::ofSocket(qintptr descriptor) const
{
    if (descriptor < 0)
        return std::nullopt;
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred)
        return std::nullopt;
    // A socket whose peer has gone reports pid 0.
    if (cred.pid <= 0)
        return std::nullopt;
    return Credentials{cred.pid, static_cast<qint64>(cred.uid)};
}

qint64 SystemCredentialSource::currentUserId() const
{
    return static_cast<qint64>(::getuid());
}

qint64 parentProcessId()
{
    return static_cast<qint64>(::getppid());
}

bool isOwnSocketFile(const QString &path)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    // lstat() describes a link itself, so a link to a socket fails S_ISSOCK.
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

} // namespace Peer
