#pragma once
// A lock file held through the kernel's advisory lock (flock) for the life of the object. The
// kernel drops the lock when its holder ends, however it ends, so a lock is held only by a live
// process: the file's content means nothing (it is left empty) and a file that a crash or anyone
// else left behind, empty, full of text or unreadable, never stands in the way. The descriptor is
// close-on-exec, so a program this one starts never inherits the lock.
//
// What may stand at the name and cannot be opened as our own regular file (a file without read
// and write permission for us, a link, a FIFO, a socket) is removed and made again; a folder at
// the name is locked itself, as every start that finds it does. Every start
// does its opening, mending and locking, and the owner its removal, under a second flock on the
// lock's folder, so that two starts never remove each other's new lock.

#include <QString>

class HeldLockFile {
public:
    enum class Outcome {
        Held,        // this object holds the lock
        HeldByOther, // a live process holds it
        Failed,      // it could not be tried; error says why
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString error; // the system's reason for Failed; empty otherwise
    };

    // path: the lock file, in a folder of this user's only (its runtime folder).
    explicit HeldLockFile(QString path);
    // Releases a held lock and removes the file.
    ~HeldLockFile();
    HeldLockFile(const HeldLockFile &) = delete;
    HeldLockFile &operator=(const HeldLockFile &) = delete;

    // Takes the lock without waiting on its holder; asking again while it is held says Held.
    [[nodiscard]] Result acquire();
    [[nodiscard]] const QString &path() const { return mPath; }

private:
    QString mPath;
    int mFd = -1;
};
