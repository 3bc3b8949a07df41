#pragma once
// The one way the programs read a file that came from outside (a user's pick, a cache, a
// resources folder): whole, and never more than the reader's bound. The name may stand for
// something that never ends or never answers (a link to /dev/zero, a FIFO with or without a
// writer): only a regular file is read, and opening one never waits. A regular file is read in
// pieces up to one byte past the bound, so one that grows while it is read is refused as well,
// and a small file costs no buffer of the bound's size. The counterpart of WholeFile::write.

#include <QByteArray>
#include <QString>

namespace BoundedFile {

enum class Failure {
    None,
    CannotOpen,     // missing, no permission, ...: error holds the system's reason
    NotRegularFile, // a FIFO, a device, a folder, a socket: nothing was read
    TooLarge,       // more than maxBytes, at the start or while it was read
    CannotRead,     // a read failed part-way: error holds the reason
};

struct Result {
    // The whole content when failure is None; what was read before the failure for CannotRead;
    // empty otherwise.
    QByteArray bytes;
    Failure failure = Failure::CannotOpen;
    // Why, for the caller's own message: the system's text, or "not a regular file" / "file too
    // large"; empty on success. It never names the file: the caller's message does.
    QString error;
    explicit operator bool() const { return failure == Failure::None; }
};

// Reads path whole when it is a regular file of at most maxBytes bytes. Every other outcome is a
// Result whose failure says which and whose error says why; nothing is ever thrown, and the
// call returns as soon as the file is read or refused (it never waits on a FIFO or a device).
[[nodiscard]] Result read(const QString &path, qint64 maxBytes);

// The refusal texts, as error holds them, for callers that name a refusal themselves.
inline constexpr char kNotRegularFile[] = "not a regular file";
inline constexpr char kTooLarge[] = "file too large";

} // namespace BoundedFile
