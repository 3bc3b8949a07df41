#pragma once
// Opening a file that came from outside for reading, without waiting on it. A name may stand for
// something that is no file at all: a FIFO, whose plain open waits for a writer that may never
// come, or a device such as /dev/zero, which never ends. The open itself never waits (the
// descriptor is opened non-blocking), and only a regular file is handed back, blocking again.

#include <QString>

namespace ReadOnlyOpen {

enum class Outcome {
    Opened,     // fd is a regular file, open for blocking reads, close-on-exec
    Failed,     // the name could not be opened or described; error says why
    NotRegular, // it opened, but is a FIFO, a device, a folder or a socket; already closed again
};

struct Result {
    Outcome outcome = Outcome::Failed;
    // The descriptor, owned by the caller, when outcome is Opened; -1 otherwise.
    int fd = -1;
    // The system's reason for a failure ("No such file or directory"); empty otherwise.
    QString error;
};

// Opens path read-only. Nothing is ever read from what is not a regular file, and no call waits
// on one. The caller closes an Opened descriptor (or hands it to a QFile that closes it).
[[nodiscard]] Result regularFile(const QString &path);

} // namespace ReadOnlyOpen
