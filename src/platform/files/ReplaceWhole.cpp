#include "platform/files/ReplaceWhole.h"

#include "platform/files/RetryOnInterrupt.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReplaceWhole {
namespace {

constexpr int kNameTries = 100;

// The letters after the dot: kTemporarySuffixBytes - 1 base-36 digits, drawn whole.
QByteArray temporarySuffix()
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray suffix(kTemporarySuffixBytes, '.');
    for (qsizetype i = 1; i < suffix.size(); ++i)
        suffix[i] = kDigits[QRandomGenerator::global()->bounded(36)];
    return suffix;
}

Result failure(Step step, int code)
{
    return {step, qt_error_string(code)};
}

// A new file target.xxxxxx, open for writing; -1 with errno on failure. name gets its name.
int createTemporary(const QByteArray &target, mode_t mode, QByteArray &name)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        name = target + temporarySuffix();
        const int fd = PlatformFiles::retryOnInterrupt([&] {
            return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          mode);
        });
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

Result write(const QString &target, const QByteArray &data, std::optional<unsigned> mode)
{
    const QByteArray name = QFile::encodeName(target);
    // Only the user's own file hands its bits on: a file of anyone else at the name (in a folder
    // both can write to) says nothing of what the user wants. The name itself is looked at, as
    // the rename replaces what stands there and never follows it.
    struct stat existing {};
    const bool ownFile = ::lstat(name.constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                         existing.st_uid == ::geteuid();
    // Until its own bits are set, the new file is the owner's alone when it takes given or kept
    // bits, and gets 0666 less the umask (applied by the system) otherwise.
    const bool setBits = mode || ownFile;
    const mode_t bits = mode ? static_cast<mode_t>(*mode & 07777) : existing.st_mode & 07777;

    QByteArray temporary;
    const int fd = createTemporary(name, setBits ? 0600 : 0666, temporary);
    if (fd < 0)
        return failure(Step::Open, errno);

    Step failedAt = Step::None;
    if (setBits && ::fchmod(fd, bits) != 0)
        failedAt = Step::Permissions;
    else if (!writeAll(fd, data))
        failedAt = Step::Write;
    else if (::fsync(fd) != 0)
        failedAt = Step::Sync;
    int code = errno;
    // A close can report a write that failed late (on some file systems); it counts as one.
    if (::close(fd) != 0 && failedAt == Step::None) {
        failedAt = Step::Write;
        code = errno;
    }
    if (failedAt != Step::None) {
        ::unlink(temporary.constData());
        return failure(failedAt, code);
    }
    if (::rename(temporary.constData(), name.constData()) != 0) {
        const int renameCode = errno;
        ::unlink(temporary.constData());
        return failure(Step::Replace, renameCode);
    }
    return {};
}

} // namespace ReplaceWhole
