#include "platform/files/ReadOnlyOpen.h"

#include "platform/files/RetryOnInterrupt.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReadOnlyOpen {
namespace {

// The same text a QFile gives for the same failure.
QString systemError(int code)
{
    return qt_error_string(code);
}

Result failedAfterOpen(int fd, int code)
{
    ::close(fd);
    return {Outcome::Failed, -1, systemError(code)};
}

} // namespace

Result regularFile(const QString &path)
{
    if (path.isEmpty())
        return {Outcome::Failed, -1, systemError(ENOENT)};
    // O_NONBLOCK: a FIFO opens at once, writer or not; O_NOCTTY: a terminal never becomes ours.
    const QByteArray name = QFile::encodeName(path);
    const int fd = PlatformFiles::retryOnInterrupt(
        [&] { return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0)
        return {Outcome::Failed, -1, systemError(errno)};

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failedAfterOpen(fd, errno);
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {Outcome::NotRegular, -1, {}};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failedAfterOpen(fd, errno);
    return {Outcome::Opened, fd, {}};
}

} // namespace ReadOnlyOpen
