// The single-instance check, the process list from /proc, the application folders, file types.
#include "app/AppFolders.h"
#include "app/FileTypes.h"
#include "app/SingleInstance.h"
#include "platform/process/ProcProcessList.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Gives SingleInstance a process list fixed by the test. The current process has id 1, so an entry
// with id 1 stands for the program itself and every other id for some other process.
class FixedList final : public Process::ProcessList {
public:
    std::vector<Process::ProcessEntry> list;
    qint64 currentProcessId() const override { return 1; }
    std::vector<Process::ProcessEntry> processes() const override { return list; }
};
} // namespace

// Each slot builds its own state, in a fresh temporary folder where it needs files, so the slots
// do not depend on one another's order. The lock tests hold two InstanceLock objects on one path
// inside this process, so the refusal has to work between objects, not only between processes.
class TestSingleInstanceFolders : public QObject {
    Q_OBJECT

private slots:
    // The refuses column is the inverse of what SafeToRun() returns. Case, the space in the name
    // and an .exe ending make no difference, but the rest of the name has to match as a whole: an
    // extra word or another extension lets the start go on.
    void otherProcessNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refuses");
        QTest::newRow("Glintar PC.exe") << "Glintar PC.exe" << true;
        QTest::newRow("GlintarPC.exe lower case") << "glintarpc.exe" << true;
        QTest::newRow("Glintar Control.exe upper case") << "GLINTAR CONTROL.EXE" << true;
        QTest::newRow("Glintar Control") << "Glintar Control" << true;
        QTest::newRow("our executable here") << "glintar-control" << true;
        QTest::newRow("longer name") << "Glintar Control Helper" << false;
        QTest::newRow("other extension") << "Glintar Control.app" << false;
        QTest::newRow("the companion") << "framewick" << false;
    }
    void otherProcessNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, refuses);
        FixedList list;
        // Entry 1 has the current process's id and a name that is refused under any other id. The
        // rows that expect no refusal would therefore also fail if the check stopped skipping its
        // own entry.
        list.list = {{1, QStringLiteral("glintar-control")}, {2, name}};
        QCOMPARE(SingleInstance::SafeToRun(list), !refuses);
    }

    // The name under id 1 is one that otherProcessNames() sees refused under id 2, so only the id
    // can be what lets it pass here.
    void ownProcessIsSkippedById()
    {
        FixedList list;
        list.list = {{1, QStringLiteral("Glintar Control")}, {3, QStringLiteral("bash")}};
        QVERIFY(SingleInstance::SafeToRun(list));
    }

    // Reads the real /proc and looks for the test program by its id. The name has to be the
    // executable's whole file name; the kernel's short command name holds at most 15 characters
    // and would not do for a longer one.
    void procListShowsThisProcess()
    {
        const Process::ProcProcessList list;
        const auto all = list.processes();
        const auto own = std::find_if(all.begin(), all.end(), [&](const Process::ProcessEntry &e) {
            return e.id == list.currentProcessId();
        });
        QVERIFY(own != all.end());
        QCOMPARE(own->name, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        // An unreadable process folder has to be an error. An empty list would look the same as no
        // other instance running. Construction and reading share one expression, so either may be
        // the one that throws.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 (void)Process::ProcProcessList(QStringLiteral("/no/such/proc")).processes());
    }

    void lockIsHeldOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("glintar-control.lock"));
        {
            // The inner braces are the notes on places passed over, which the lock logs at its
            // first acquire(); there are none here.
            SingleInstance::InstanceLock first({path, {}});
            QVERIFY(first.acquire());
            QVERIFY(first.acquire()); // asking again keeps it
            // The second lock is made while the first is still held. Both end with this block, and
            // the one that was refused must not disturb the holder's file before that.
            SingleInstance::InstanceLock second({path, {}});
            QVERIFY(!second.acquire());
        }
        QVERIFY(!QFile::exists(path)); // the holder takes its file with it
        SingleInstance::InstanceLock next({path, {}});
        QVERIFY(next.acquire());
    }

    // What a crash or anyone else leaves at the lock's name is no live holder: the start goes on.
    void leftBehindLockIsStale_data()
    {
        // Each kind picks how leftBehindLockIsStale() prepares the path. In every row the first
        // lock has to succeed, because nothing holds what is lying there.
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty (crash before the first write)") << "empty";
        // The id written is that of this running test, so a check that only asked whether the
        // named process is alive would refuse the start.
        QTest::newRow("names this live process") << "own pid";
        QTest::newRow("text that names nothing") << "garbage";
        QTest::newRow("no permissions") << "mode 000";
        QTest::newRow("a dangling link") << "link";
        QTest::newRow("a FIFO") << "fifo";
    }
    void leftBehindLockIsStale()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("glintar-control.lock"));
        // The C call for the FIFO needs the path as bytes in the file system's encoding.
        const QByteArray name = QFile::encodeName(path);
        QFile file(path);
        // The link's target is never created. A test for existence follows the link and finds
        // nothing, while an exclusive create at that name fails because the link itself is there;
        // the lock has to cope with both.
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
        } else if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading or writing alone normally waits for the other end. Nobody
            // opens it here, so a lock that simply opened the leftover could hang instead of
            // failing.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else {
            // The kinds "empty" and "mode 000" write nothing, so both leave a file of no bytes and
            // differ only in the permissions.
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("own pid"))
                file.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nglintar-control\n");
            else if (kind == QLatin1String("garbage"))
                file.write("\x01\x02 not a lock\n");
            // Closing writes the text out and drops the test's own handle before the lock looks at
            // the path.
            file.close();
            if (kind == QLatin1String("mode 000"))
                QVERIFY(file.setPermissions({}));
        }
        SingleInstance::InstanceLock lock({path, {}});
        QVERIFY(lock.acquire());
        SingleInstance::InstanceLock second({path, {}});
        // Taking over a leftover must end in a lock that really excludes others, not just in a
        // start that is let through.
        QVERIFY(!second.acquire()); // and it is a lock again
    }

    // A folder at the lock's name is no way round the lock: it is the lock itself.
    void folderAtTheLocksNameIsLocked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("glintar-control.lock"));
        // The folder gets a child so that it is not empty and a plain rmdir could not clear it
        // away.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("glintar-control.lock/inside")));
        {
            SingleInstance::InstanceLock first({path, {}});
            QVERIFY(first.acquire());
            SingleInstance::InstanceLock second({path, {}});
            QVERIFY(!second.acquire());
        }
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside"))); // never removed
        // The folder is still there after the first holder is gone, so its mere presence must not
        // count as a held lock.
        SingleInstance::InstanceLock next({path, {}});
        QVERIFY(next.acquire());
    }

    // The lock's folder is always the user's alone; a runtime folder that is not is passed over.
    void lockFolderIsPrivate_data()
    {
        // The two input columns are keywords that lockFolderIsPrivate() turns into real folders
        // and variables; chosen names the place that must win.
        QTest::addColumn<QString>("runtime");   // what XDG_RUNTIME_DIR holds
        QTest::addColumn<QString>("temporary"); // what TMPDIR holds: a folder, or as named
        // xdg, runtime-<user> in TMPDIR, in /tmp (or the cache home where that is not private
        // here), or the cache home
        QTest::addColumn<QString>("chosen");
        QTest::newRow("private XDG_RUNTIME_DIR") << "private"
                                                 << "folder"
                                                 << "xdg";
        QTest::newRow("relative XDG_RUNTIME_DIR") << "relative"
                                                  << "folder"
                                                  << "runtime";
        QTest::newRow("XDG_RUNTIME_DIR open to others") << "open"
                                                        << "folder"
                                                        << "runtime";
        QTest::newRow("XDG_RUNTIME_DIR a link to a private folder") << "link"
                                                                    << "folder"
                                                                    << "runtime";
        // An unusable runtime-<user> inside a good TMPDIR leads to the cache home. The rows that
        // end in /tmp are those where TMPDIR itself is missing or relative.
        QTest::newRow("unset, runtime-<user> a link") << "unset, link"
                                                      << "folder"
                                                      << "cache";
        QTest::newRow("unset, runtime-<user> open to others") << "unset, open"
                                                              << "folder"
                                                              << "cache";
        // Never the working folder, whatever TMPDIR holds.
        QTest::newRow("unset, TMPDIR missing") << "unset"
                                               << "missing"
                                               << "/tmp";
        QTest::newRow("unset, TMPDIR relative") << "unset"
                                                << "relative"
                                                << "/tmp";
        // Here the relative name does lead to an existing folder, so the row fails if the value is
        // resolved against the working folder instead of being refused for being relative.
        QTest::newRow("unset, TMPDIR relative, there in the working folder") << "unset"
                                                                             << "relative, made"
                                                                             << "/tmp";
        QTest::newRow("relative XDG_RUNTIME_DIR, TMPDIR missing") << "relative"
                                                                  << "missing"
                                                                  << "/tmp";
    }
    // Builds a small world of folders in a temporary one, points the environment at it, then
    // changes what the row asks for. After that it checks the folder picked, the notes on what was
    // passed over, that the working folder stayed as it was, the folder's mode, and that a lock
    // there excludes a second one.
    void lockFolderIsPrivate()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, temporary);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QString xdg = dir.filePath(QStringLiteral("xdg"));
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        const QString working = dir.filePath(QStringLiteral("working"));
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(tmp) && QDir().mkpath(home) && QDir().mkpath(working));
        // The mode is given outright because a folder from mkpath() gets whatever the umask
        // leaves, often open to others, and then even the "private" row would be passed over.
        QCOMPARE(::mkdir(QFile::encodeName(xdg).constData(), 0700), 0);
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QString own = tmp + QStringLiteral("/runtime-") + QFile::decodeName(user->pw_name);
        const QList<QByteArray> variables{"XDG_RUNTIME_DIR", "TMPDIR", "HOME", "XDG_CACHE_HOME"};
        // An unset variable is kept apart from an empty one, so that restoring does not turn the
        // first into the second.
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray &name : variables)
            saved.append(qEnvironmentVariableIsSet(name.constData())
                             ? std::optional(qgetenv(name.constData()))
                             : std::nullopt);
        const QString wasWorking = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working));
        // A failed QCOMPARE or QVERIFY returns from the function at once, so the restoring sits in
        // a guard and not at the end. The guard is declared after dir and so runs first: the
        // process leaves the working folder before the temporary folder is deleted.
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(wasWorking);
            for (qsizetype i = 0; i < variables.size(); ++i) {
                if (saved[i])
                    qputenv(variables[i].constData(), *saved[i]);
                else
                    qunsetenv(variables[i].constData());
            }
        });
        // Starts from a good TMPDIR, which the next lines replace for the rows that want a bad
        // one.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        if (temporary == QLatin1String("missing"))
            qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("no-such-folder"))));
        // Matches both "relative" and "relative, made". The value "tmp" would mean working/tmp,
        // not the tmp folder made above beside it.
        if (temporary.startsWith(QLatin1String("relative")))
            qputenv("TMPDIR", "tmp");
        if (temporary == QLatin1String("relative, made"))
            QVERIFY(QDir(working).mkdir(QStringLiteral("tmp")));
        qputenv("HOME", QFile::encodeName(home));
        // With XDG_CACHE_HOME unset the cache home is .cache under HOME, which is inside the
        // temporary folder, so the user's real cache is not touched.
        qunsetenv("XDG_CACHE_HOME");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdg));
        if (runtime == QLatin1String("relative"))
            qputenv("XDG_RUNTIME_DIR", "xdg");
        // chmod sets the bits exactly, whereas a mode given to mkdir is cut down by the umask.
        if (runtime == QLatin1String("open"))
            QCOMPARE(::chmod(QFile::encodeName(xdg).constData(), 0777), 0);
        if (runtime == QLatin1String("link")) {
            // The target is the 0700 folder, so the link would pass if only what it leads to were
            // examined.
            QVERIFY(QFile::link(xdg, dir.filePath(QStringLiteral("xdg-link"))));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("xdg-link"))));
        }
        // Covers "unset", "unset, link" and "unset, open"; the last two also put something
        // unusable at runtime-<user> in TMPDIR.
        if (runtime.startsWith(QLatin1String("unset")))
            qunsetenv("XDG_RUNTIME_DIR");
        if (runtime == QLatin1String("unset, link"))
            QVERIFY(QFile::link(xdg, own));
        if (runtime == QLatin1String("unset, open")) {
            // Mode 0755 lets others read but not write, and that is already too open for the
            // lock's folder.
            QCOMPARE(::mkdir(QFile::encodeName(own).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0755), 0); // whatever the umask
        }

        // Has to come after all changes to the environment, since the runtime folder is asked for
        // here.
        const SingleInstance::LockPlace place =
            SingleInstance::defaultLockPlace(UserFolders::runtimeFolder());
        const QString &path = place.path;
        const QString folder = QFileInfo(path).path();
        const QString inTmp = QStringLiteral("/tmp/runtime-") + QFile::decodeName(user->pw_name);
        // The /tmp rows depend on the machine. If /tmp/runtime-<user> is not private here,
        // notPrivate() gives a non-empty answer and the row falls through to the last branch,
        // which expects the cache home.
        if (chosen == QLatin1String("xdg"))
            QCOMPARE(folder, xdg);
        else if (chosen == QLatin1String("runtime"))
            QCOMPARE(folder, own);
        else if (chosen == QLatin1String("/tmp") && UserFolders::notPrivate(inTmp).isEmpty())
            QCOMPARE(folder, inTmp);
        else
            QVERIFY2(folder.startsWith(home + QStringLiteral("/.cache/")), qPrintable(path));
        // What was passed over comes with the place; nothing was for the first choice.
        QCOMPARE(place.passedOver.isEmpty(), chosen == QLatin1String("xdg"));
        // The notes name $TMPDIR exactly when the row gave it a bad value. A bad runtime-<user>
        // inside a good TMPDIR does not count as that.
        QCOMPARE(place.passedOver.join(u'\n').contains(QStringLiteral("$TMPDIR")),
                 temporary != QLatin1String("folder"));
        // Nothing is made in the working folder.
        const QStringList left =
            temporary == QLatin1String("relative, made") ? QStringList{QStringLiteral("tmp")} : QStringList();
        QCOMPARE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), left);
        // Listing a folder that does not exist gives an empty list, so this also holds for the
        // rows without working/tmp.
        QCOMPARE(QDir(working + QStringLiteral("/tmp"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        struct stat info {};
        // lstat does not follow links, so a link to a folder would fail the next check.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        // The mask takes in the setuid, setgid and sticky bits as well, so a mode such as 01700
        // fails too.
        QCOMPARE(info.st_mode & 07777, 0700u);
        // The machine's own runtime-<user> in /tmp is shared with every copy this user runs (a
        // program test beside this one); its lock is not this test's to take.
        if (folder == inTmp)
            return;
        SingleInstance::InstanceLock first({path, {}});
        QVERIFY(first.acquire());
        SingleInstance::InstanceLock second({path, {}});
        QVERIFY(!second.acquire());
    }

    // The notes on the lock's place wait in the lock until its first acquire, when the log's
    // level is set: logged then, once, whether or not there is a lock to take.
    void lockLogsWhatItsPlacePassedOverOnce_data()
    {
        QTest::addColumn<bool>("withPath");
        QTest::newRow("a lock file") << true;
        QTest::newRow("no lock") << false;
    }
    void lockLogsWhatItsPlacePassedOverOnce()
    {
        QFETCH(bool, withPath);
        QTemporaryDir dir;
        const QString path = withPath ? dir.filePath(QStringLiteral("glintar-control.lock")) : QString();
        // The capture starts before the lock is built, so a line logged by the constructor would
        // be seen and fail the check for no lines.
        GlintarTest::LogCapture log;
        SingleInstance::InstanceLock lock(
            {path, {QStringLiteral("first note"), QStringLiteral("second note")}});
        QVERIFY(log.lines.isEmpty());
        // With an empty path there is nothing to lock, and acquire() still reports success so that
        // the start can go on.
        QVERIFY(lock.acquire());
        QVERIFY(lock.acquire());
        // The filter keeps any other log lines out of the comparison. Two lines in this order show
        // that the second acquire() logged nothing again.
        QCOMPARE(log.lines.filter(QStringLiteral("note")),
                 (QStringList{QStringLiteral("WARN: first note"), QStringLiteral("WARN: second note")}));
    }

    void foldersAreCreatedLevelByLevel()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString support = dir.filePath(QStringLiteral("support"));
        const AppFolderSet first = AppFolders::SetupApplicationFolders(data, support);
        // The first base holds the support folder and the second one the cache, whatever the local
        // names suggest.
        QCOMPARE(first.supportFolder, data + QStringLiteral("/Corvane Broadcast/Glintar Control"));
        QCOMPARE(first.cacheFolderItem, support + QStringLiteral("/Corvane Broadcast/Glintar Control/Cache"));
        QVERIFY(QDir(first.supportFolder).exists());
        QVERIFY(QDir(first.cacheFolderItem).exists());

        // A later run with the cache deleted: only the cache comes back; the rest is untouched.
        QFile marker(first.supportFolder + QStringLiteral("/keep"));
        // The marker shows that a second setup leaves an existing support folder and its contents
        // alone.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QVERIFY(QDir(first.cacheFolderItem).removeRecursively());
        AppFolders::SetupApplicationFolders(data, support);
        QVERIFY(QDir(first.cacheFolderItem).exists());
        QVERIFY(marker.exists());

        // One base for both, as on this platform.
        const AppFolderSet same = AppFolders::SetupApplicationFolders(data, data);
        // With a single base the cache lies inside the support folder itself, as its Cache
        // subfolder.
        QVERIFY(QDir(same.cacheFolderItem).exists());
        // An empty base has to throw: joined to the fixed part it would name a path starting at
        // the root folder.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AppFolders::SetupApplicationFolders(QString(), data));
    }

    // The offered column says whether a file dialog for that type would show the file. Case does
    // not matter and spaces in the name do no harm.
    void fileTypesAndFilters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("offered");
        QTest::newRow("settings .glc") << "Glintar Settings File"
                                       << "a.glc" << true;
        QTest::newRow("settings .glm") << "Glintar Settings File"
                                       << "Unit saved settings.glm" << true;
        QTest::newRow("settings upper case") << "Glintar Settings File"
                                             << "A.GLM" << true;
        QTest::newRow("software .gls") << "Glintar Software File"
                                       << "fw.gls" << true;
        QTest::newRow("software not settings") << "Glintar Software File"
                                               << "a.glc" << false;
        QTest::newRow("s-records") << "application/octet-stream"
                                   << "image.s19" << true;
        QTest::newRow("sim") << "Sim File"
                             << "Demo.sim" << true;
        // Only the end of the name counts; .sim in the middle, before .json, is no match.
        QTest::newRow("saved simulator name") << "Sim File"
                                              << "Demo.sim.json" << false;
        QTest::newRow("jpeg") << "image/jpeg"
                              << "p.jpe" << true;
    }
    void fileTypesAndFilters()
    {
        QFETCH(QString, type);
        QFETCH(QString, file);
        QFETCH(bool, offered);
        const FileType *record = FileTypes::byName(type);
        // A type name that is not registered stops the row here, before the record is used.
        QVERIFY(record);
        QCOMPARE(record->matches(file), offered);
    }

    void typesRegisteredInOrderAndFiltersAgree()
    {
        QStringList names;
        for (const FileType *type : FileTypes::registered())
            names << type->name;
        QCOMPARE(names, (QStringList{QStringLiteral("Glintar Settings File"),
                                     QStringLiteral("Glintar Software File"), QStringLiteral("Sim File"),
                                     QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                     QStringLiteral("application/octet-stream")}));
        FileTypes::_InitFileTypes(); // a second call registers nothing more
        QCOMPARE(FileTypes::registered().size(), 6u);
        // Compares addresses: the accessor must return the registered record itself, not an equal
        // copy.
        QCOMPARE(&FileTypes::GlintarSettingsFile(), FileTypes::registered().front());
        // The record and its name give the save and the load dialog the same filter.
        QCOMPARE(FileTypes::GlintarSettingsFile().dialogFilter(),
                 FileTypes::dialogFilter(QStringLiteral("Glintar Settings File")));
        QCOMPARE(FileTypes::GlintarSettingsFile().dialogFilter(),
                 QStringLiteral("Glintar Settings File (*.glc *.glm)"));
        // An unknown type name gives an empty filter instead of an error.
        QCOMPARE(FileTypes::dialogFilter(QStringLiteral("No Such Type")), QString());
    }
};

// No slot needs a GUI, but the application's path and process id are read through
// QCoreApplication, which this main provides.
QTEST_GUILESS_MAIN(TestSingleInstanceFolders)
#include "tst_single_instance_folders.moc"
