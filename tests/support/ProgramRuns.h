#pragma once
// Starting the real program as a user starts it, in a PID namespace of its own (the script
// tests/support/own-pid-namespace): its single-instance check then sees the test's processes
// alone, so a copy of Glintar Control that the developer or another user runs on this machine
// neither refuses the test's start nor turns the test into a skip.

#include "support/CannotRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#ifndef GLINTAR_OWN_PID_NAMESPACE
#error "link glintar_test_program_runs, which names tests/support/own-pid-namespace"
#endif

namespace GlintarTest {

// This process's environment as a fresh account would hand it to the program: HOME is home, no
// XDG folder variable points at the user's own configuration, data, cache or state, and the
// runtime folder (which holds the single-instance lock) is one of home's own, so that no copy
// started elsewhere by this user (another test run) shares its lock.
inline QProcessEnvironment freshAccountEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    const QString runtime = home + QStringLiteral("/.xdg-runtime");
    if (QDir().mkpath(runtime) &&
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

// Empty when a PID namespace of its own can be had here; else what is missing, for
// GLINTAR_CANNOT_RUN.
inline QByteArray ownPidNamespaceMissing()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(GLINTAR_OWN_PID_NAMESPACE), {QStringLiteral("--probe")});
    if (!probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished(5000);
        return "tests/support/own-pid-namespace --probe did not finish";
    }
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return {};
    const QByteArray said = probe.readAll().trimmed();
    return said.isEmpty() ? QByteArray("tests/support/own-pid-namespace --probe fails") : said;
}

// What the program finds in /tmp: the machine's, or, run by root, an empty one of its own (for a
// program that falls back on /tmp/runtime-<user>, which another run of this user would share;
// nothing it needs may lie in /tmp then). What it makes there is seen under
// /proc/<namespacedPid>/root/tmp.
enum class Tmp { Shared, OwnForRoot };

// Starts program with arguments in process, as process 1 of a PID namespace of its own. The
// process is the namespace's command: its exit code is the program's, and kill() ends the program
// too; a signal meant for the program goes to namespacedPid(process).
inline void startInOwnPidNamespace(QProcess &process, const QString &program,
                                   const QStringList &arguments = {}, Tmp tmp = Tmp::Shared)
{
    QStringList command{program};
    if (tmp == Tmp::OwnForRoot)
        command.prepend(QStringLiteral("--private-tmp"));
    process.start(QStringLiteral(GLINTAR_OWN_PID_NAMESPACE), command + arguments);
}

// The program's own process id, as this process sees it: the one child of the namespace's
// command. 0 while there is none (not forked yet, or ended).
inline qint64 namespacedPid(const QProcess &process)
{
    const qint64 command = process.processId();
    if (command <= 0)
        return 0;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(command));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

} // namespace GlintarTest

// Ends the current test function as one that cannot run here when the program cannot be given a
// PID namespace of its own.
#define GLINTAR_NEEDS_OWN_PID_NAMESPACE()                                                                    \
    do {                                                                                                     \
        const QByteArray glintarMissing_ = GlintarTest::ownPidNamespaceMissing();                            \
        if (!glintarMissing_.isEmpty())                                                                      \
            GLINTAR_CANNOT_RUN(glintarMissing_.constData());                                                 \
    } while (false)
