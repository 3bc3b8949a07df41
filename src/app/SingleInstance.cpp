#include "app/SingleInstance.h"

#include "core/VorloCore.h"

#include <QStandardPaths>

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
    if (!lockPath.isEmpty())
        mLock = std::make_unique<HeldLockFile>(lockPath);
}

bool InstanceLock::acquire()
{
    if (!mLock)
        return true;
    const HeldLockFile::Result result = mLock->acquire();
    if (result.outcome == HeldLockFile::Outcome::Failed)
        VorloCore::Log(VorloCore::kError, QStringLiteral("The single-instance lock could not be taken (") +
                                              result.error +
                                              QStringLiteral("); only running processes are checked."));
    return result.outcome != HeldLockFile::Outcome::HeldByOther;
}

QString defaultLockPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/glintar-control.lock");
}

} // namespace SingleInstance
