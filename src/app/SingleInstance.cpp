#include "app/SingleInstance.h"

#include "core/VorloCore.h"

#include "platform/folders/UserFolders.h"

#include <QSysInfo>

#include <utility>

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

namespace {

const QString kLockName = QStringLiteral("glintar-control.lock");
const QString kNoLock = QStringLiteral("No folder private to this user holds the single-instance lock; "
                                       "only running processes are checked.");

// What the choice of the lock's folder passed over, for the first acquire to log once the log's
// level is set (the choice is made while the program's parts are made, before that).
QStringList &passedOver()
{
    static QStringList notes;
    return notes;
}

} // namespace

InstanceLock::InstanceLock(const QString &lockPath)
{
    if (!lockPath.isEmpty())
        mLock = std::make_unique<HeldLockFile>(lockPath);
}

bool InstanceLock::acquire()
{
    for (const QString &note : std::exchange(passedOver(), {}))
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

QString defaultLockPath()
{
    const UserFolders::RuntimeFolder runtime = UserFolders::runtimeFolder();
    passedOver() = runtime.passedOver;
    if (!runtime.path.isEmpty())
        return runtime.path + u'/' + kLockName;
    // Another private place that every copy of this user on this machine names alike: a folder in
    // the cache home (which may be shared between machines, hence the machine's name).
    const UserFolders::BaseFolder cache = UserFolders::cacheHome();
    if (cache.path.isEmpty()) {
        passedOver().append(QStringLiteral("No cache folder can be named for the single-instance lock."));
        passedOver().append(kNoLock);
        return {};
    }
    QString host = QSysInfo::machineHostName();
    host.replace(u'/', u'_');
    const QString folder = cache.path + QStringLiteral("/glintar-control-runtime-") + host;
    if (const QString why = UserFolders::makePrivate(folder); !why.isEmpty()) {
        passedOver().append(QStringLiteral("The single-instance lock's folder ") + folder + u' ' + why +
                            u'.');
        passedOver().append(kNoLock);
        return {};
    }
    passedOver().append(QStringLiteral("No runtime folder is private to this user; the single-instance "
                                       "lock is taken in ") +
                        folder + QStringLiteral(" instead."));
    return folder + u'/' + kLockName;
}

} // namespace SingleInstance
