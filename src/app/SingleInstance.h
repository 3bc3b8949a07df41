#pragma once
// The single-instance check: another Glintar Control (or the older Glintar PC program) already
// running for this user refuses the start. The process scan is backed by a lock file, which
// also catches a copy started under another executable name.

#include "platform/files/HeldLockFile.h"
#include "platform/folders/UserFolders.h"
#include "platform/process/ProcessList.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace SingleInstance {

// The names that refuse a start, compared whole and without regard to case; the last is this
// platform's name of our own executable.
[[nodiscard]] const QStringList &rejectedNames();
[[nodiscard]] bool isRejectedName(const QString &processName);

// False when a process other than the caller has one of the rejected names. Exceptions of the
// process list pass to the caller.
[[nodiscard]] bool SafeToRun(const Process::ProcessList &processes);

// Where the lock lives, and what choosing it passed over.
struct LockPlace {
    QString path; // the lock file; empty: no lock
    // A log line for each folder passed over on the way, and for no lock at all.
    QStringList passedOver;
};

// The lock held for the life of the first copy: the kernel's lock on a file, which ends with the
// process that held it, so only a live copy of this user holds it and no file left behind stands
// in the way, whatever it holds. An empty path: no lock (always acquired).
class InstanceLock {
public:
    explicit InstanceLock(LockPlace place);
    // False when another live process holds the lock. The log says where it is held, and (on
    // the first call) what the choice of the place passed over. A lock that cannot be tried at
    // all (no private folder, the system refuses the file) is logged and does not refuse the
    // start: the process check still stands.
    [[nodiscard]] bool acquire();

private:
    QStringList mPassedOver; // logged once, by the first acquire, when the log's level is set
    std::unique_ptr<HeldLockFile> mLock;
};

// Where the lock lives, always in a folder of this user's alone (owned by the user, mode 0700),
// which every copy of this user on this machine names alike: the user's runtime folder (runtime,
// as UserFolders chose it); when none is private to the user, "glintar-control-runtime-" and the
// machine's name in the cache home, made when missing. No path when neither can be had.
[[nodiscard]] LockPlace defaultLockPlace(const UserFolders::ChosenFolder &runtime);

} // namespace SingleInstance
