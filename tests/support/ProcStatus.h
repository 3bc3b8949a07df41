#pragma once
// A memory figure of a running process from /proc/<pid>/status, for tests that bound what a
// program may take; and how much of one of this process's mappings lies on huge pages.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace GlintarTest {

// The field ("VmRSS" resident now, "VmHWM" the peak) of /proc/<pid>/status in bytes; -1 when the
// process or the field cannot be read.
inline qint64 statusBytes(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = field + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The "AnonHugePages" of this process's mapping that holds address, in bytes (from
// /proc/self/smaps); -1 when no mapping holds it or the figure cannot be read.
inline qint64 hugePageBytesAt(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        // A mapping's first line: "start-end perms offset dev inode [path]", in hexadecimal.
        const QByteArray range = line.split(' ').value(0);
        const qsizetype dash = range.indexOf('-');
        bool startOk = false, endOk = false;
        const std::uintptr_t start = dash > 0 ? range.left(dash).toULongLong(&startOk, 16) : 0;
        const std::uintptr_t end = dash > 0 ? range.mid(dash + 1).toULongLong(&endOk, 16) : 0;
        if (startOk && endOk) {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.startsWith("AnonHugePages:"))
            return line.mid(14).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace GlintarTest
