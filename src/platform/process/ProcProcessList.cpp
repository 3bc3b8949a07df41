#include "platform/process/ProcProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace Process {

namespace {

// The name of a process: the file name of its executable. /proc/<pid>/exe is a link to it
// (with " (deleted)" appended once the file was replaced on disk); "comm" is the kernel's copy,
// cut to 15 characters, used only when the link cannot be read.
QString processName(const QString &dir)
{
    QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        const QString deleted = QStringLiteral(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return QFileInfo(target).fileName();
    }
    QFile comm(dir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

ProcProcessList::ProcProcessList(QString root) : mProcRoot(std::move(root)) {}

qint64 ProcProcessList::currentProcessId() const
{
    return static_cast<qint64>(::getpid());
}

std::vector<ProcessEntry> ProcProcessList::processes() const
{
    QDir root(mProcRoot);
    if (!root.exists())
        throw std::runtime_error("process list not readable: " + mProcRoot.toStdString());
    const uid_t me = ::getuid();
    std::vector<ProcessEntry> list;
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : names) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString dir = root.filePath(entry);
        struct stat info {};
        // A process that ended since the listing simply drops out.
        if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != me)
            continue;
        const QString name = processName(dir);
        if (!name.isEmpty())
            list.push_back({pid, name});
    }
    return list;
}

} // namespace Process
