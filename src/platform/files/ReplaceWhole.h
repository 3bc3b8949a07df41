#pragma once
// Replacing a file whole: the bytes go to a new file without a name in the target's folder,
// which is written and synced, then linked at a temporary name beside the target and renamed
// over it. The rename replaces whatever stands at the name, a link included, and never follows
// it. Any failure removes the temporary file and leaves the old file as it was. A process ended
// while it writes, even by SIGKILL, leaves no file behind: only between the link and the rename,
// two system calls with the bytes already on disk, would it leave the temporary name. A file
// system that makes no unnamed files gets the temporary file by name from the start (created
// exclusively, never through a link).

#include <QByteArray>
#include <QString>

#include <optional>

namespace ReplaceWhole {

// The temporary file's name is the target's name followed by exactly this many bytes (a dot and
// six lower-case letters or digits); a name too long for that is cut first (at a letter's
// boundary) so that every name the file system takes, up to its 255 bytes, can be written.
inline constexpr int kTemporarySuffixBytes = 7;
inline constexpr int kLongestName = 255;

// How the new file is made: without a name where the file system allows it (else by name), or
// by its temporary name from the start.
enum class Creation {
    Unnamed,
    Named,
};

enum class Step {
    None, // done
    Open, // the temporary file could not be made (missing folder, no permission, ...)
    Permissions,
    Write, // a short or failed write (full disk, size limit)
    Sync,
    Replace, // the rename failed (a folder at the name, ...)
};

struct Result {
    Step failedAt = Step::None;
    // The system's reason ("No space left on device"); empty on success.
    QString error;
    explicit operator bool() const { return failedAt == Step::None; }
};

// Writes data as the whole content of target. mode, when given, is the new file's permission
// bits (set before it appears at the name); otherwise the bits of the user's own file at the name
// are kept, and a new file, or one that replaces another user's, gets 0666 less the umask.
[[nodiscard]] Result write(const QString &target, const QByteArray &data, std::optional<unsigned> mode,
                           Creation creation = Creation::Unnamed);

} // namespace ReplaceWhole
