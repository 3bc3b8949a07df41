#pragma once
// Whether a copy of Glintar Control runs on this machine for this user: found through /proc, as
// the program's own single-instance check does. A test that starts the real program cannot run
// beside one (the rule refuses the second copy).

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>

namespace GlintarTest {

// This process's environment as a fresh account would hand it to the program: HOME is home, and
// no XDG folder variable points at the user's own configuration, data, cache or state.
inline QProcessEnvironment freshAccountEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    return env;
}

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
