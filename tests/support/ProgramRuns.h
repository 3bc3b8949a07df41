#pragma once
// Whether a copy of Glintar Control runs on this machine for this user: found through /proc, as
// the program's own single-instance check does. A test that starts the real program cannot run
// beside one (the rule refuses the second copy).

#include <QDir>
#include <QFile>
#include <QStringList>

namespace GlintarTest {

inline bool anotherGlintarControlRuns()
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "glintar-control")
            return true;
    }
    return false;
}

} // namespace GlintarTest
