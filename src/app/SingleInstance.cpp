/*
 * Two independent checks decide whether this start may go on: a scan of running process names, and
 * a lock file that one live copy can hold. defaultLockPlace() picks the lock's folder and collects
 * log notes on the way without writing them. The InstanceLock built from that place writes them
 * when acquire() is first called. Where no lock can be had, acquire() still answers true, so the
 * scan alone decides.
 */
#include "app/SingleInstance.h"

#include "core/VorloCore.h"

#include <QSysInfo>

#include <utility>

namespace SingleInstance {

const QStringList &rejectedNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList names{QStringLiteral("Glintar PC.exe"), QStringLiteral("GlintarPC.exe"),
                                   QStringLiteral("Glintar Control.exe"), QStringLiteral("Glintar Control"),
                                   QStringLiteral("glintar-control")};
    return names;
}

bool isRejectedName(const QString &processName)
{
    // Both sides are upper-cased and compared whole: "GLINTARPC.EXE" matches, "GlintarPC.exe.bak"
    // does not.
    const QString upper = processName.toUpper();
    for (const QString &name : rejectedNames()) {
        if (upper == name.toUpper())
            return true;
    }
    return false;
}

bool SafeToRun(const Process::ProcessList &processes)
{
    const qint64 own = processes.currentProcessId();
    for (const Process::ProcessEntry &entry : processes.processes()) {
        // The caller's own entry must be skipped: its usual name, "glintar-control", is in the
        // list, and the program would otherwise refuse itself.
        if (entry.id != own && isRejectedName(entry.name))
            return false;
    }
    return true;
}

namespace {

const QString kLockName = QStringLiteral("glintar-control.lock");
const QString kNoLock = QStringLiteral("No folder private to this user holds the single-instance lock; "
                                       "only running processes are checked.");

} // namespace

// Only the notes are moved out of place; its path is still intact for the body.
InstanceLock::InstanceLock(LockPlace place) : mPassedOver(std::move(place.passedOver))
{
    if (!place.path.isEmpty())
        mLock = std::make_unique<HeldLockFile>(place.path);
}

bool InstanceLock::acquire()
{
    // The exchange leaves the member empty, so a second call does not repeat the notes.
    for (const QString &note : std::exchange(mPassedOver, {}))
        VorloCore::Log(VorloCore::kWarning, note);
    if (!mLock)
        return true;
    const HeldLockFile::Result result = mLock->acquire();
    if (result.outcome == HeldLockFile::Outcome::Failed)
        VorloCore::Log(VorloCore::kError, QStringLiteral("The single-instance lock could not be taken (") +
                                              result.error +
                                              QStringLiteral("); only running processes are checked."));
    else if (result.outcome == HeldLockFile::Outcome::Held)
        VorloCore::Log(VorloCore::kInfo,
                       QStringLiteral("The single-instance lock is held in ") + mLock->path());
    return result.outcome != HeldLockFile::Outcome::HeldByOther;
}

LockPlace defaultLockPlace(const UserFolders::ChosenFolder &runtime)
{
    LockPlace place{{}, runtime.passedOver};
    if (!runtime.path.isEmpty()) {
        place.path = runtime.path + u'/' + kLockName;
        return place;
    }
    // Another private place that every copy of this user on this machine names alike: a folder in
    // the cache home (which may be shared between machines, hence the machine's name).
    const UserFolders::BaseFolder cache = UserFolders::cacheHome();
    if (cache.path.isEmpty()) {
        place.passedOver.append(QStringLiteral("No cache folder can be named for the single-instance lock."));
        place.passedOver.append(kNoLock);
        return place;
    }
    QString host = QSysInfo::machineHostName();
    // A slash in the host name would add a folder level to the path: "lab/pc" becomes "lab_pc".
    host.replace(u'/', u'_');
    const QString folder = cache.path + QStringLiteral("/glintar-control-runtime-") + host;
    // makePrivate() answers with the reason it failed; an empty answer means the folder can be
    // used.
    if (const QString why = UserFolders::makePrivate(folder); !why.isEmpty()) {
        place.passedOver.append(QStringLiteral("The single-instance lock's folder ") + folder + u' ' + why +
                                u'.');
        place.passedOver.append(kNoLock);
        return place;
    }
    place.passedOver.append(QStringLiteral("No runtime folder is private to this user; the single-instance "
                                           "lock is taken in ") +
                            folder + QStringLiteral(" instead."));
    place.path = folder + u'/' + kLockName;
    return place;
}

} // namespace SingleInstance
