#pragma once
// The one way the programs write a file: whole or not at all. The bytes go to a temporary file
// beside the target, which is flushed, checked and synced before it is renamed over the old
// file; a short write (full disk, size limit), a failed flush or a failed rename leaves the old
// file exactly as it was and reports the failure. A symbolic link at the name is followed only
// when it belongs to the user who runs the program or to root, every link of a chain alike; a
// link of anyone else, dangling or not, refuses the write and nothing is written (see
// platform/files/OwnLinks.h for what remains of the race).

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace WholeFile {

struct Result {
    bool ok = false;
    // Why the write failed, for a log line; empty on success.
    QString error;
    explicit operator bool() const { return ok; }
};

// Writes data as the whole content of path. permissions, when given, are set on the new file
// before it replaces the old one (for example owner read/write only for a private log).
[[nodiscard]] Result write(const QString &path, const QByteArray &data);
[[nodiscard]] Result write(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions);

} // namespace WholeFile
