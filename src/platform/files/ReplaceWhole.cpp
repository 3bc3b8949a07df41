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

// target with its last part cut, where it must be, so that the suffix still makes a name the
// file system takes; never inside a UTF-8 letter.
QByteArray temporaryStem(const QByteArray &target)
{
    const qsizetype nameStart = target.lastIndexOf('/') + 1;
    const qsizetype room = kLongestName - kTemporarySuffixBytes;
    if (target.size() - nameStart <= room)
        return target;
    qsizetype keep = room;
    while (keep > 0 && (static_cast<unsigned char>(target[nameStart + keep]) & 0xC0) == 0x80)
        --keep;
    return target.left(nameStart + keep);
}

// Draws names target.xxxxxx (target cut as temporaryStem does) until make(name) does not fail
// with EEXIST; its last result (-1 with errno on failure). name gets the last name drawn.
int withFreeName(const QByteArray &target, QByteArray &name, auto make)
{
    const QByteArray stem = temporaryStem(target);
    for (int tries = 0; tries < kNameTries; ++tries) {
        name = stem + temporarySuffix();
        const int result = PlatformFiles::retryOnInterrupt([&] { return make(name.constData()); });
        if (result >= 0 || errno != EEXIST)
            return result;
    }
    return -1;
}

// A new file target.xxxxxx, open for writing; -1 with errno on failure. name gets its name.
int createTemporary(const QByteArray &target, mode_t mode, QByteArray &name)
{
    return withFreeName(target, name, [mode](const char *candidate) {
        return ::open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    });
}

// A file without a name in target's folder, open for writing; -1 when the file system makes none
// or it could not be linked later (no /proc). Until it is linked it is no file of the folder: a
// process that ends while it writes, by any signal, leaves nothing behind.
int createUnnamed(const QByteArray &target, mode_t mode)
{
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArrayLiteral(".")
                              : slash == 0 ? QByteArrayLiteral("/")
                                           : target.left(slash);
    return PlatformFiles::retryOnInterrupt(
        [&] { return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
}

// Gives the unnamed file fd the name target.xxxxxx (name gets it); false with errno.
bool linkUnnamed(int fd, const QByteArray &target, QByteArray &name)
{
    // Through the descriptor's entry in /proc: linking a descriptor itself (AT_EMPTY_PATH) needs
    // a privilege that ordinary users lack.
    const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    if (withFreeName(target, name, [&](const char *candidate) {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate, AT_SYMLINK_FOLLOW);
        }) == 0)
        return true;
    name.clear(); // no name was made: the last one drawn may be someone else's
    return false;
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

Result write(const QString &target, const QByteArray &data, std::optional<unsigned> mode, Creation creation)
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

    const mode_t createBits = setBits ? 0600 : 0666;
    // The file is written without a name where the file system allows it, and named only once it
    // is whole, so that a termination while it is written leaves no temporary file; elsewhere it
    // is written under its temporary name from the start.
    int fd = creation == Creation::Unnamed ? createUnnamed(name, createBits) : -1;
    const bool unnamed = fd >= 0;
    QByteArray temporary;
    if (!unnamed)
        fd = createTemporary(name, createBits, temporary);
    if (fd < 0)
        return failure(Step::Open, errno);

    Step failedAt = Step::None;
    if (setBits && ::fchmod(fd, bits) != 0)
        failedAt = Step::Permissions;
    else if (!writeAll(fd, data))
        failedAt = Step::Write;
    else if (::fsync(fd) != 0)
        failedAt = Step::Sync;
    else if (unnamed && !linkUnnamed(fd, name, temporary))
        failedAt = Step::Replace;
    int code = errno;
    // A close can report a write that failed late (on some file systems); it counts as one.
    if (::close(fd) != 0 && failedAt == Step::None) {
        failedAt = Step::Write;
        code = errno;
    }
    if (failedAt != Step::None) {
        if (!temporary.isEmpty())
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
