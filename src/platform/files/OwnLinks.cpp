/*
 * Walks a chain of symbolic links by hand, one link per turn of the loop, checking each owner
 * before its text is used. The first name that is not a link ends the walk and becomes the target.
 */
#include "platform/files/OwnLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnLinks {
namespace {

// The kernel's own limit on the links of one lookup.
constexpr int kMaxLinks = 40;

// Closes the descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Result writeTarget(const QString &path)
{
    const uid_t self = ::geteuid();
    QString current = path;
    // One look more than kMaxLinks: after 40 links the last turn can still find the chain's end,
    // while a 41st link is an error.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        const Descriptor link{
            ::open(QFile::encodeName(current).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
        struct stat info {};
        // A missing name also ends here, so a dangling link yields the name it points at.
        if (link.fd < 0 || ::fstat(link.fd, &info) != 0 || !S_ISLNK(info.st_mode))
            return {current, {}};
        if (info.st_uid != self && info.st_uid != 0)
            return {{},
                    QStringLiteral("a symbolic link owned by user %1 stands at \"%2\"")
                        .arg(info.st_uid)
                        .arg(current)};
        std::array<char, PATH_MAX> text{};
        const ssize_t length = ::readlinkat(link.fd, "", text.data(), text.size());
        // readlinkat cuts long text silently, so a full buffer counts as unreadable.
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
            return {{}, QStringLiteral("the symbolic link at \"%1\" cannot be read").arg(current)};
        const QString next = QFile::decodeName(QByteArray(text.data(), length));
        // Relative text counts from the link's own folder: "c/d" in /a/b gives /a/c/d.
        current = QDir::isAbsolutePath(next) ? next : QFileInfo(current).dir().filePath(next);
    }
    return {{}, QStringLiteral("too many symbolic links stand at \"%1\"").arg(path)};
}

} // namespace OwnLinks
