// The real program started on a fresh account (an empty home folder): it makes the user's
// preferences folder and writes its preferences file, whose line 1 is the program's version.
// Catches a program that never sets its version (line 1 empty), one that gives up on a missing
// ~/.config, and one that a lock file left behind keeps from starting.
#include "GlintarVersion.h"
#include "platform/folders/UserFolders.h"
#include "support/CannotRun.h"
#include "support/ProgramRuns.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct StartOutcome {
    bool stillRunning = false;
    QByteArray preferences;     // the preferences file once it is whole, else what was last read
    bool lockHeld = false;      // the lock file stood at its name while the program ran
    bool othersWritten = false; // every file of alsoWaitFor appeared
    QByteArray errors;          // what it wrote to standard error
};

// What a start is given besides its environment: lockFile, when given, is looked at while it
// runs; it starts in workingFolder (this test's own when empty), with /tmp as tmp says, and is
// stopped once every file of alsoWaitFor exists too; whileRunning is called before it is stopped.
struct StartWith {
    QString lockFile;
    QString workingFolder;
    QStringList alsoWaitFor;
    std::function<void(const QProcess &)> whileRunning;
    GlintarTest::Tmp tmp = GlintarTest::Tmp::Shared;
};

// Starts the program on env and stops it once its preferences file is written whole (or it ends,
// or 20 s pass).
StartOutcome startUntilPreferencesWritten(const QProcessEnvironment &env, const QString &home,
                                          const StartWith &with = {})
{
    StartOutcome outcome;
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(with.workingFolder);
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    GlintarTest::startInOwnPidNamespace(program, QStringLiteral(GLINTAR_PROGRAM), {}, with.tmp);
    if (!program.waitForStarted(10000))
        return outcome;

    // The file appears during start-up; the program then runs until it is stopped.
    const QString prefs = home + QStringLiteral("/.config/com.corvanebroadcast.glintarcontrol");
    QDeadlineTimer deadline(20000);
    const auto othersWritten = [&] {
        return std::all_of(with.alsoWaitFor.begin(), with.alsoWaitFor.end(),
                           [](const QString &f) { return QFile::exists(f); });
    };
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        QFile file(prefs);
        if (file.open(QIODevice::ReadOnly) && (outcome.preferences = file.readAll()).endsWith('\n') &&
            (outcome.othersWritten = othersWritten()))
            break;
        program.waitForFinished(100); // polls the child's state without busy-waiting
    }
    outcome.stillRunning = program.state() == QProcess::Running;
    outcome.lockHeld = !with.lockFile.isEmpty() && QFile::exists(with.lockFile);
    if (with.whileRunning)
        with.whileRunning(program);
    program.kill();
    program.waitForFinished(5000);
    outcome.errors = program.readAllStandardError();
    std::fputs(outcome.errors.constData(), stderr);
    return outcome;
}

// Where a test keeps the files of a start with a /tmp of its own (Tmp::OwnForRoot), which
// hides the machine's.
QString outsideTmp()
{
    return (::geteuid() == 0 ? QDir::homePath() : QDir::tempPath()) + QStringLiteral("/glintar-start-XXXXXX");
}

QProcessEnvironment startEnvironment(const QString &home)
{
    QProcessEnvironment env = GlintarTest::freshAccountEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
private slots:
    void init() { GLINTAR_NEEDS_OWN_PID_NAMESPACE(); }

    void freshAccountGetsPreferencesWithVersion()
    {
        QTemporaryDir home(outsideTmp());
        QVERIFY(home.isValid());
        QProcessEnvironment env = startEnvironment(home.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        const StartOutcome outcome =
            startUntilPreferencesWritten(env, home.path(), {.tmp = GlintarTest::Tmp::OwnForRoot});
        QVERIFY2(outcome.stillRunning, "the program ended during start-up");
        QCOMPARE(outcome.preferences, QByteArray(GlintarVersion::kLongVersion) + '\n');
        QCOMPARE(QFile::permissions(home.filePath(QStringLiteral(".config"))) & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // A process named like the program that runs beside the test (the developer's own copy,
    // another user's) is outside the program's PID namespace: it refuses no start, and the test
    // runs rather than being skipped.
    void copyRunningBesideDoesNotRefuseTheStart()
    {
        QTemporaryDir home(outsideTmp());
        QTemporaryDir bin;
        QVERIFY(home.isValid() && bin.isValid());
        const QString beside = bin.filePath(QStringLiteral("glintar-control"));
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), beside));
        QProcess copy;
        copy.start(beside, {QStringLiteral("60")});
        QVERIFY(copy.waitForStarted(5000));
        const auto stop = qScopeGuard([&] {
            copy.kill();
            copy.waitForFinished(5000);
        });
        QProcessEnvironment env = startEnvironment(home.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        const StartOutcome outcome =
            startUntilPreferencesWritten(env, home.path(), {.tmp = GlintarTest::Tmp::OwnForRoot});
        QVERIFY2(outcome.stillRunning, "the program ended during start-up");
        QCOMPARE(outcome.preferences, QByteArray(GlintarVersion::kLongVersion) + '\n');
    }

    // A crash between the lock file's creation and its first write leaves it empty; no live
    // process holds it, so it refuses no start, whatever it holds.
    void leftBehindLockFileDoesNotRefuseTheStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("unreadable text") << QByteArray("\x7f garbage\n") << false;
    }
    void leftBehindLockFileDoesNotRefuseTheStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QTemporaryDir home;
        QTemporaryDir runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        const QString lock = runtime.filePath(QStringLiteral("glintar-control.lock"));
        QFile left(lock);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(content);
        left.close();
        if (!readable)
            QVERIFY(left.setPermissions({}));
        QProcessEnvironment env = startEnvironment(home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

        const StartOutcome outcome = startUntilPreferencesWritten(env, home.path(), {.lockFile = lock});
        QVERIFY2(outcome.stillRunning, "the program ended during start-up");
        QCOMPARE(outcome.preferences, QByteArray(GlintarVersion::kLongVersion) + '\n');
        QVERIFY(outcome.lockHeld);
    }

    // The lock is held in a folder of the user's alone, whatever stands where it used to be; the
    // log says where. What a second copy finds is tried here: the lock is taken.
    void lockIsHeldInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("no XDG_RUNTIME_DIR, another user made runtime-<user> first") << "taken runtime";
        QTest::newRow("XDG_RUNTIME_DIR of another user") << "foreign XDG_RUNTIME_DIR";
        QTest::newRow("a folder at the lock's name") << "folder at the name";
    }
    void lockIsHeldInAPrivateFolder()
    {
        QFETCH(QString, where);
        QTemporaryDir home;
        QTemporaryDir temporary; // the program's temporary folder (TMPDIR)
        QTemporaryDir runtime;
        QVERIFY(home.isValid() && temporary.isValid() && runtime.isValid());
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QProcessEnvironment env = startEnvironment(home.path());
        env.insert(QStringLiteral("TMPDIR"), temporary.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QString taken =
            temporary.filePath(QStringLiteral("runtime-") + QFile::decodeName(user->pw_name));
        constexpr uid_t kOtherUser = 54321;
        if (where == QLatin1String("taken runtime")) {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            QCOMPARE(::mkdir(QFile::encodeName(taken).constData(), 0700), 0);
            if (::chown(QFile::encodeName(taken).constData(), kOtherUser, static_cast<gid_t>(-1)) != 0)
                GLINTAR_NEEDS_ROOT("a folder cannot be given to another user here");
        } else if (where == QLatin1String("foreign XDG_RUNTIME_DIR")) {
            if (::chown(QFile::encodeName(runtime.path()).constData(), kOtherUser, static_cast<gid_t>(-1)) !=
                0)
                GLINTAR_NEEDS_ROOT("a folder cannot be given to another user here");
        } else {
            QVERIFY(QDir(runtime.path()).mkdir(QStringLiteral("glintar-control.lock")));
        }

        // Wherever the program took it (the log says where, at its information level), the lock
        // is looked for in every folder it may use.
        QString lock;
        int holder = -2; // what trying the lock from here says: 0 taken by us, else errno
        const auto tryLock = [&](const QString &path) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            const int tried = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
            ::close(fd);
            if (holder != EWOULDBLOCK) {
                holder = tried;
                lock = path;
            }
        };
        const StartOutcome outcome = startUntilPreferencesWritten(
            env, home.path(), {.whileRunning = [&](const QProcess &) {
                for (const QString &folder : {home.path(), temporary.path(), runtime.path()}) {
                    QDirIterator found(folder, {QStringLiteral("glintar-control.lock")},
                                       QDir::AllEntries | QDir::Hidden | QDir::System,
                                       QDirIterator::Subdirectories);
                    while (found.hasNext())
                        tryLock(found.next());
                }
            }});
        QVERIFY2(outcome.stillRunning, "the program ended during start-up");
        QCOMPARE(holder, EWOULDBLOCK);
        struct stat folder {};
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(lock).path()).constData(), &folder), 0);
        QVERIFY(S_ISDIR(folder.st_mode));
        QCOMPARE(folder.st_uid, ::geteuid());
        QCOMPARE(folder.st_mode & 07777, 0700u);
    }

    // Without a runtime folder of its own the program takes one in the temporary folder, which
    // counts only when $TMPDIR names an existing folder by an absolute path: the lock is held
    // where a copy started from any other folder finds it, and neither the program nor Qt makes a
    // folder in the working folder or at the file system's root.
    void noFolderInTheWorkingFolderOrAtTheRoot_data()
    {
        QTest::addColumn<QString>("runtime");   // XDG_RUNTIME_DIR; empty: unset
        QTest::addColumn<QString>("temporary"); // TMPDIR; "@" a folder of the test's own
        QTest::newRow("TMPDIR missing") << ""
                                        << "/no-such-folder-of-glintar-tests";
        QTest::newRow("TMPDIR relative") << ""
                                         << "tmp";
        QTest::newRow("XDG_RUNTIME_DIR relative") << "xdg"
                                                  << "@";
        QTest::newRow("both relative") << "xdg"
                                       << "tmp";
    }
    void noFolderInTheWorkingFolderOrAtTheRoot()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, temporary);
        QTemporaryDir home(outsideTmp());
        QTemporaryDir started(outsideTmp());
        QTemporaryDir own(outsideTmp());
        QVERIFY(home.isValid() && started.isValid() && own.isValid());
        QProcessEnvironment env = startEnvironment(home.path());
        env.insert(QStringLiteral("TMPDIR"), temporary == QLatin1String("@") ? own.path() : temporary);
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QString name = QStringLiteral("runtime-") + QFile::decodeName(user->pw_name);
        const QString atRoot = QStringLiteral("/") + name;
        const bool wasAtRoot = QFileInfo::exists(atRoot);

        bool lockHeld = false;
        bool tmpPrivate = false; // its /tmp/runtime-<user> is the user's alone
        const auto lookAtTheLock = [&](const QProcess &program) {
            const QString inItsTmp =
                QStringLiteral("/proc/%1/root/tmp/").arg(GlintarTest::namespacedPid(program)) + name;
            tmpPrivate = UserFolders::notPrivate(inItsTmp).isEmpty();
            for (const QString &folder : {inItsTmp, own.filePath(name)}) {
                const int fd =
                    ::open(QFile::encodeName(folder + QStringLiteral("/glintar-control.lock")).constData(),
                           O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                lockHeld = lockHeld || (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK);
                ::close(fd);
            }
        };
        const StartOutcome outcome = startUntilPreferencesWritten(env, home.path(),
                                                                  {.workingFolder = started.path(),
                                                                   .whileRunning = lookAtTheLock,
                                                                   .tmp = GlintarTest::Tmp::OwnForRoot});
        const bool madeAtRoot = !wasAtRoot && QFileInfo::exists(atRoot);
        if (madeAtRoot)
            QDir().rmdir(atRoot); // the fault's own folder, empty
        QVERIFY2(outcome.stillRunning, "the program ended during start-up");
        QVERIFY2(!madeAtRoot, qPrintable(atRoot));
        QCOMPARE(QDir(started.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // Where /tmp/runtime-<user> is not this user's alone the lock goes to the cache home.
        if (!lockHeld && tmpPrivate)
            QFAIL("the lock is not held in runtime-<user> of the temporary folder");
    }

    // Relative XDG folders are invalid and ignored: the preferences and the updater's values both
    // go to ~/.config, and nothing is written under the folder the program was started from. The
    // warnings that say so come below a final build's log threshold, also while the program
    // starts up.
    void relativeXdgFoldersAreIgnored()
    {
        QTemporaryDir home(outsideTmp());
        QTemporaryDir started(outsideTmp());
        QVERIFY(home.isValid() && started.isValid());
        QProcessEnvironment env = startEnvironment(home.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("rel/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("rel/data"));

        const QString registry = home.filePath(QStringLiteral(".config/Corvane Broadcast/Software.ini"));
        const StartOutcome outcome = startUntilPreferencesWritten(env, home.path(),
                                                                  {.workingFolder = started.path(),
                                                                   .alsoWaitFor = {registry},
                                                                   .tmp = GlintarTest::Tmp::OwnForRoot});
        QVERIFY2(outcome.stillRunning, "the program ended during start-up");
        QCOMPARE(outcome.preferences, QByteArray(GlintarVersion::kLongVersion) + '\n');
        QVERIFY2(outcome.othersWritten, "the updater's values are not beside the preferences");
        QVERIFY(QFileInfo(home.filePath(QStringLiteral(".local/share/Corvane Broadcast/Glintar Control")))
                    .isDir());
        QCOMPARE(QDir(started.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            QCOMPARE(outcome.errors.contains(QByteArray("WARN: ") + variable + " is a relative path"),
                     !GlintarVersion::kIsRelease);
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
