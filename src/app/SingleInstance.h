#pragma once
// The single-instance check: another Glintar Control (or the older Glintar PC program) already
// running for this user refuses the start. The process scan is backed by a lock file, which
// also catches a copy started under another executable name.

#include "platform/process/ProcessList.h"

#include <QLockFile>
#include <QString>
#include <memory>

namespace SingleInstance {

// The names that refuse a start, compared whole and without regard to case; the last is this
// platform's name of our own executable.
[[nodiscard]] const QStringList &rejectedNames();
[[nodiscard]] bool isRejectedName(const QString &processName);

// False when a process other than the caller has one of the rejected names. Exceptions of the
// process list pass to the caller.
[[nodiscard]] bool SafeToRun(const Process::ProcessList &processes);

// The lock held for the life of the first copy. lockPath empty: no lock (always acquired).
class InstanceLock {
public:
    explicit InstanceLock(const QString &lockPath);
    // True when this process now holds the lock. A stale lock is taken over: one of a dead
    // process, and one naming ownProcessId (this process's id, from the process list) on this
    // machine, which a copy killed under the same id left behind: process 1 of a container or
    // sandbox, started again the same way, is process 1 again.
    [[nodiscard]] bool acquire(qint64 ownProcessId);

private:
    std::unique_ptr<QLockFile> mLock;
};

// Where the lock lives: the user's runtime folder.
[[nodiscard]] QString defaultLockPath();

} // namespace SingleInstance
