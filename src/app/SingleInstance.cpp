#include "app/SingleInstance.h"

#include <QStandardPaths>
#include <QSysInfo>

namespace SingleInstance {

const QStringList &rejectedNames()
{
    static const QStringList names{QStringLiteral("Glintar PC.exe"), QStringLiteral("GlintarPC.exe"),
                                   QStringLiteral("Glintar Control.exe"), QStringLiteral("Glintar Control"),
                                   QStringLiteral("glintar-control")};
    return names;
}

bool isRejectedName(const QString &processName)
{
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
        if (entry.id != own && isRejectedName(entry.name))
            return false;
    }
    return true;
}

InstanceLock::InstanceLock(const QString &lockPath)
{
    if (!lockPath.isEmpty()) {
        mLock = std::make_unique<QLockFile>(lockPath);
        mLock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    }
}

namespace {
// True when the lock file names this process on this machine (an empty host name is this one,
// as QLockFile reads it too).
bool namesProcess(const QLockFile &lock, qint64 processId)
{
    qint64 pid = 0;
    QString host;
    if (!lock.getLockInfo(&pid, &host, nullptr))
        return false;
    return pid == processId && (host.isEmpty() || host == QSysInfo::machineHostName());
}
} // namespace

bool InstanceLock::acquire(qint64 ownProcessId)
{
    if (!mLock)
        return true;
    if (mLock->isLocked() || mLock->tryLock(0))
        return true;
    // QLockFile refused the lock because the process it names runs: when that process is this
    // one, its owner is gone.
    if (mLock->error() != QLockFile::LockFailedError || !namesProcess(*mLock, ownProcessId))
        return false;
    // The same guard QLockFile takes before it removes a stale lock, so that two starts never
    // remove each other's new lock.
    QLockFile guard(mLock->fileName() + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0))
        return false;
    if (namesProcess(*mLock, ownProcessId))
        mLock->removeStaleLockFile();
    return mLock->tryLock(0);
}

QString defaultLockPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/glintar-control.lock");
}

} // namespace SingleInstance
