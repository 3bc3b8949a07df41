// The preferences file as the programs write it: once for a burst of changes, and never lost to
// the way a program ends. Glintar Control, started as a user starts it under a real window
// manager, writes it once when its main window is closed, and ends on SIGTERM with the file
// whole; Framewick's program (this test's child, as runFramewick starts it), with a change still
// held back for its first band, writes that change before SIGTERM ends it.
#include "core/PrefManager.h"
#include "framewick/FramewickMain.h"
#include "support/CannotRun.h"
#include "support/ProgramRuns.h"
#include "support/ReplacementCount.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

using namespace GlintarTest;

namespace {

constexpr const char *kAsFramewick = "--as-framewick";
const QString kGlintarPrefs = QStringLiteral("com.corvanebroadcast.glintarcontrol");
const QString kFramewickPrefs = QStringLiteral("com.vorlo.framewick");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// xdotool with arguments; its output, or nothing when it failed.
std::optional<QByteArray> xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput().trimmed();
}

QString mainWindow()
{
    const std::optional<QByteArray> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^Glintar Control$")});
    return found ? QString::fromLatin1(found->split('\n').value(0)) : QString();
}

// A fresh account whose configuration folder already exists, so that every write into it is seen.
QProcessEnvironment freshAccount(const QTemporaryDir &home)
{
    const QString config = home.filePath(QStringLiteral(".config"));
    ::mkdir(QFile::encodeName(config).constData(), 0700);
    return freshAccountEnvironment(home.path());
}

// The child: Framewick's program with a change made once it has started; with no Glintar Control
// to report a selection there is no band, so the change waits for the disk.
int runAsFramewick(int argc, char *argv[])
{
    return fw::runFramewick(argc, argv, nullptr, [](fw::App &) {
        PrefManager::SetPref(QStringLiteral("changed-before-sigterm"), QStringLiteral("yes"));
        std::printf("STARTED\n");
        std::fflush(stdout);
    });
}

} // namespace

class TestProgramPreferenceWrites : public QObject {
    Q_OBJECT

    // The program started, its window shown and its first start's file written.
    bool startGlintarControl(QProcess &program, const QProcessEnvironment &env, ReplacementCount &writes)
    {
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        startInOwnPidNamespace(program, QStringLiteral(GLINTAR_PROGRAM));
        return QTest::qWaitFor([&] { return !mainWindow().isEmpty() && writes.count() >= 1; }, 20000);
    }

private slots:
    void initTestCase()
    {
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GLINTAR_CANNOT_RUN("xdotool is not installed (scripts/install-deps --test)");
    }

    // One close stores the window's place, and the program quits: one write of the file, which
    // holds the place.
    void closingTheMainWindowWritesOnce()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = freshAccount(home);
        ReplacementCount writes(home.filePath(QStringLiteral(".config")), kGlintarPrefs);
        QVERIFY(writes.active());
        QProcess program;
        QVERIFY2(startGlintarControl(program, env, writes), "the program did not start");
        const int before = writes.count();
        QVERIFY(
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow(),
                     QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")}));
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
            QFAIL("the program did not quit on its window's close");
        }
        QCOMPARE(program.exitCode(), 0);
        std::printf("figure: writes of the preferences file for one close of the main window: %d\n",
                    writes.count() - before);
        QCOMPARE(writes.count() - before, 1);
        QVERIFY(readAll(home.filePath(QStringLiteral(".config/") + kGlintarPrefs)).contains("-win-top\n"));
    }

    // SIGTERM ends the program as before (as process 1 of its namespace, where an unhandled one
    // is dropped, too), its file whole.
    void sigtermEndsGlintarControl()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = freshAccount(home);
        ReplacementCount writes(home.filePath(QStringLiteral(".config")), kGlintarPrefs);
        QVERIFY(writes.active());
        QProcess program;
        QVERIFY2(startGlintarControl(program, env, writes), "the program did not start");
        QCOMPARE(::kill(static_cast<pid_t>(namespacedPid(program)), SIGTERM), 0);
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
            QFAIL("SIGTERM did not end the program");
        }
        QCOMPARE(program.exitCode(), 128 + SIGTERM);
        QVERIFY(readAll(home.filePath(QStringLiteral(".config/") + kGlintarPrefs)).endsWith('\n'));
    }

    void sigtermWritesWhatFramewickHolds_data()
    {
        QTest::addColumn<bool>("processOne"); // in a PID namespace of its own
        QTest::newRow("a process among others") << false;
        QTest::newRow("process 1 of its namespace") << true;
    }
    void sigtermWritesWhatFramewickHolds()
    {
        QFETCH(bool, processOne);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = freshAccount(home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments{QString::fromLatin1(kAsFramewick)};
        if (processOne)
            startInOwnPidNamespace(child, QCoreApplication::applicationFilePath(), arguments);
        else
            child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                                20000));
        QCOMPARE(child.readLine(), QByteArray("STARTED\n"));
        const QString prefs = home.filePath(QStringLiteral(".config/") + kFramewickPrefs);
        QTest::qWait(100); // turns of its event loop, none of which writes what waits for the band
        QVERIFY(!readAll(prefs).contains("changed-before-sigterm"));

        const qint64 pid = processOne ? namespacedPid(child) : child.processId();
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished(5000);
            QFAIL("SIGTERM did not end Framewick");
        }
        if (processOne) {
            QCOMPARE(child.exitCode(), 128 + SIGTERM);
        } else {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(child.exitCode(), SIGTERM);
        }
        QVERIFY(readAll(prefs).contains("\nchanged-before-sigterm\nyes\n"));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], kAsFramewick) == 0)
        return runAsFramewick(argc, argv);
    QCoreApplication app(argc, argv);
    TestProgramPreferenceWrites test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_program_preference_writes.moc"
