#pragma once
// A memory figure of a running process from /proc/<pid>/status, for tests that bound what a
// program may take.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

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

} // namespace GlintarTest
