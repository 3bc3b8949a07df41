#include "platform/files/HeldLockFile.h"

#include "platform/files/RetryOnInterrupt.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using PlatformFiles::retryOnInterrupt;

// The folder guard is held for a few system calls by another start; a holder that keeps it
// longer (some other program locking the folder) is waited on for at most about a second.
constexpr int kGuardTries = 200;
constexpr long kGuardPauseNs = 5'000'000;

// The folder's descriptor, flock-ed exclusively, or -1 (errno says why).
int lockFolder(const QByteArray &folder, bool wait)
{
    const int fd =
        retryOnInterrupt([&] { return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return -1;
    for (int tries = wait ? kGuardTries : 1; tries > 0; --tries) {
        if (retryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0)
            return fd;
        if (errno != EWOULDBLOCK)
            break;
        const timespec pause{0, kGuardPauseNs};
        ::nanosleep(&pause, nullptr);
    }
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
}

// Our own regular file at name in folderFd, open for reading and writing; -1 when what stands
// there cannot be opened as one (errno says why, ENOTSUP for a FIFO, socket or device).
int openRegular(int folderFd, const char *name)
{
    const int fd = retryOnInterrupt([&] {
        return ::openat(folderFd, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    });
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = ENOTSUP;
        return -1;
    }
    return fd;
}

} // namespace

HeldLockFile::HeldLockFile(QString path) : mPath(std::move(path)) {}

HeldLockFile::~HeldLockFile()
{
    if (mFd < 0)
        return;
    const QFileInfo info(mPath);
    // Removed under the guard, so that a start that opened the file but has not locked it yet
    // cannot lock a file that is no longer there. A guard held elsewhere leaves the empty file.
    const int folderFd = lockFolder(QFile::encodeName(info.absolutePath()), false);
    if (folderFd >= 0)
        ::unlinkat(folderFd, QFile::encodeName(info.fileName()).constData(), 0);
    ::close(mFd);
    mFd = -1;
    if (folderFd >= 0)
        ::close(folderFd);
}

HeldLockFile::Result HeldLockFile::acquire()
{
    if (mFd >= 0)
        return {Outcome::Held, {}};
    const QFileInfo info(mPath);
    const int folderFd = lockFolder(QFile::encodeName(info.absolutePath()), true);
    if (folderFd < 0)
        return {Outcome::Failed, qt_error_string(errno)};
    const QByteArray name = QFile::encodeName(info.fileName());

    int fd = openRegular(folderFd, name.constData());
    if (fd < 0 && errno == EISDIR) {
        // Never removed (it may hold anything): the folder is the lock, for every start alike.
        fd = retryOnInterrupt([&] {
            return ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        });
    } else if (fd < 0 && errno != ENOENT) {
        // Not a file a copy of this program makes or can open (no permission, a link, a FIFO):
        // no copy locks through it, so it is stale whatever it is, and is made again.
        if (::unlinkat(folderFd, name.constData(), 0) == 0)
            fd = openRegular(folderFd, name.constData());
    }
    Result result;
    if (fd < 0) {
        result = {Outcome::Failed, qt_error_string(errno)};
    } else if (retryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) {
        mFd = fd;
        result = {Outcome::Held, {}};
    } else {
        const int code = errno;
        ::close(fd);
        result = code == EWOULDBLOCK ? Result{Outcome::HeldByOther, {}}
                                     : Result{Outcome::Failed, qt_error_string(code)};
    }
    ::close(folderFd);
    return result;
}
