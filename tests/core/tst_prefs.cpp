#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "support/CannotRun.h"
#include "support/ForeignLinks.h"
#include "support/ReplacementCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const QString kFileName = QStringLiteral("com.vorlo.glintar-control");
const QString kNoFolder =
    QStringLiteral("_ERR: The user preferences folder doesn't exist and could not be created.");
const QString kReadFailed = QStringLiteral("_ERR: Failed to read pref file.");
const QString kWriteFailed = QStringLiteral("_ERR: Failed to write pref file.");

// One turn of an event loop to its end, where the changes of the turn are written.
void endTurn()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Makes every file write beyond `bytes` fail with EFBIG while it lives (works as root too,
// where a read-only folder would not stop a write).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        mActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mOldHandler);
    }
    bool active() const { return mActive; }

private:
    rlimit mSaved{};
    void (*mOldHandler)(int) = nullptr;
    bool mActive = false;
};
} // namespace

class TestPrefs : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> mHome;
    QStringList mDebugLines;
    QByteArray mSavedHome;

    QString configDir() const { return mHome->filePath(QStringLiteral("config")); }

    // What reached the debug log, each line as its tagged text once the program's name and the
    // time in front of it are checked; a line without them comes back whole, marked.
    QStringList logged() const
    {
        QStringList tagged;
        for (const QString &line : mDebugLines) {
            const QStringList parts = line.split(QStringLiteral(" - "));
            if (parts.size() < 3 || parts[0] != QStringLiteral("Glintar Control") || parts[1].isEmpty())
                tagged << QStringLiteral("<no name and time> ") + line;
            else
                tagged << parts.mid(2).join(QStringLiteral(" - "));
        }
        return tagged;
    }
    QString prefPath() const { return QDir(configDir()).filePath(kFileName); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("3.2.2 (873) release"));
        mSavedHome = qgetenv("HOME");
    }

    void init()
    {
        mHome = std::make_unique<QTemporaryDir>();
        QVERIFY(mHome->isValid());
        QVERIFY(QDir().mkpath(configDir()));
        qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
        mDebugLines.clear();
        VorloCore::recentLog.clear();
        VorloCore::programName = QStringLiteral("Glintar Control");
        VorloCore::setDebugLogSink([this](const QString &line) { mDebugLines.append(line); });
        PrefManager::InitPrefs(kFileName);
    }
    void cleanup()
    {
        PrefManager::WritePending(); // into this test's folder, not the next one's
        VorloCore::setDebugLogSink({});
        qputenv("HOME", mSavedHome);
    }

    void firstStartCreatesVersionLineOnly()
    {
        QVERIFY(!QFile::exists(prefPath()));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("LoadSimulatedOnOpen")), QStringLiteral("null"));
        QCOMPARE(PrefManager::PrefFilePath(), prefPath());
        QVERIFY(!QFile::exists(prefPath())); // written when the turn ends
        endTurn();
        QCOMPARE(readAll(prefPath()), QByteArray("3.2.2 (873) release\n"));
        QVERIFY(mDebugLines.isEmpty());
    }

    void writtenAndReadBackNextRun()
    {
        PrefManager::SetPref(QStringLiteral("frameColor"), QStringLiteral("&h00FF8000"));
        PrefManager::SetPrefInteger(QStringLiteral("GLListSortOrder"), -5);
        PrefManager::SetPrefBoolean(QStringLiteral("LoadSimulatedOnOpen"), true);
        PrefManager::SetPref(QStringLiteral("frameColor"), QStringLiteral("&h000000FF"));
        PrefManager::SetPref(QString::fromUtf8("Gerät-win-top"), QStringLiteral("12"));
        endTurn();
        QCOMPARE(readAll(prefPath()), QString::fromUtf8("3.2.2 (873) release\n"
                                                        "frameColor\n&h000000FF\n"
                                                        "GLListSortOrder\n-5\n"
                                                        "LoadSimulatedOnOpen\ntrue\n"
                                                        "Gerät-win-top\n12\n")
                                          .toUtf8());

        PrefManager::InitPrefs(kFileName); // the next run
        QCOMPARE(PrefManager::GetPref(QStringLiteral("frameColor")), QStringLiteral("&h000000FF"));
        QCOMPARE(PrefManager::GetPrefInteger(QStringLiteral("GLListSortOrder"), 0), qint64(-5));
        QCOMPARE(PrefManager::GetPrefBoolean(QStringLiteral("LoadSimulatedOnOpen"), false), true);
        QCOMPARE(PrefManager::GetPref(QString::fromUtf8("Gerät-win-top")), QStringLiteral("12"));
        QVERIFY(mDebugLines.isEmpty());
        QVERIFY(VorloCore::recentLog.isEmpty());
    }

    // What an existing file reads as, and what the next write makes of it.
    void existingFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("rewritten"); // after SetPref("z", "1")
        QTest::newRow("only line 1: one empty entry") << QByteArray("3.2.2 (873) release\n") << ""
                                                      << "" << QByteArray("3.2.2 (873) release\n\n\nz\n1\n");
        QTest::newRow("empty file: one empty entry") << QByteArray() << ""
                                                     << "" << QByteArray("3.2.2 (873) release\n\n\nz\n1\n");
        QTest::newRow("duplicate key: later wins, written once")
            << QByteArray("v\nk\nfirst\nk\nsecond\n") << "k"
            << "second" << QByteArray("3.2.2 (873) release\nk\nsecond\nz\n1\n");
        QTest::newRow("last key without value line")
            << QByteArray("v\nk\n1\nlast") << "last"
            << "" << QByteArray("3.2.2 (873) release\nk\n1\nlast\n\nz\n1\n");
        QTest::newRow("other version line replaced")
            << QByteArray("1.0.0 (1) beta\nk\nv\n") << "k"
            << "v" << QByteArray("3.2.2 (873) release\nk\nv\nz\n1\n");
        QTest::newRow("CRLF line ends") << QByteArray("v\r\nk\r\nv\r\n") << "k"
                                        << "v" << QByteArray("3.2.2 (873) release\nk\nv\nz\n1\n");
        QTest::newRow("stored text null reads like absent")
            << QByteArray("v\nk\nnull\n") << "k"
            << "null" << QByteArray("3.2.2 (873) release\nk\nnull\nz\n1\n");
    }
    void existingFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, rewritten);
        QVERIFY(writeAll(prefPath(), file));
        QCOMPARE(PrefManager::GetPref(key), value);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("absent")), QStringLiteral("null"));
        QCOMPARE(readAll(prefPath()), file); // reading never rewrites
        PrefManager::SetPref(QStringLiteral("z"), QStringLiteral("1"));
        endTurn();
        QCOMPARE(readAll(prefPath()), rewritten);
        QVERIFY(mDebugLines.isEmpty());
    }

    void typedReadsAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("stored"); // empty: the key is absent
        QTest::addColumn<bool>("boolean");      // with default True
        QTest::addColumn<qint64>("integer");    // with default 99
        QTest::newRow("absent") << QByteArray() << true << qint64(99);
        QTest::newRow("true") << QByteArray("true") << true << qint64(99);
        QTest::newRow("False any case") << QByteArray("False") << false << qint64(99);
        QTest::newRow("integer") << QByteArray("12") << true << qint64(12);
        QTest::newRow("negative") << QByteArray("-5") << true << qint64(-5);
        QTest::newRow("not a number") << QByteArray("abc") << true << qint64(99);
    }
    void typedReadsAndDefaults()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, boolean);
        QFETCH(qint64, integer);
        const QByteArray file = stored.isEmpty() ? QByteArray("v\nother\nx\n") : "v\nkey\n" + stored + "\n";
        QVERIFY(writeAll(prefPath(), file));
        QCOMPARE(PrefManager::GetPrefBoolean(QStringLiteral("key"), true), boolean);
        QCOMPARE(PrefManager::GetPrefInteger(QStringLiteral("key"), 99), integer);
        // A typed read stores nothing.
        QCOMPARE(readAll(prefPath()), file);
        PrefManager::InitPrefs(kFileName);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("key")),
                 stored.isEmpty() ? QStringLiteral("null") : QString::fromUtf8(stored));
    }

    // Ten changes in one turn of the event loop are one write, when the turn ends; held writes
    // wait for their release, or for the program's end (WritePending, a new run of the store).
    void writtenOnceForABurst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the turn ends") << "turn";
        QTest::newRow("held, then released") << "release";
        QTest::newRow("held, then the program ends") << "pending";
        QTest::newRow("a new run of the store") << "init";
    }
    void writtenOnceForABurst()
    {
        QFETCH(QString, how);
        QVERIFY(writeAll(prefPath(), "v\nkept\n1\n"));
        GlintarTest::ReplacementCount writes(configDir(), kFileName);
        QVERIFY(writes.active());
        if (how == QLatin1String("release") || how == QLatin1String("pending"))
            PrefManager::HoldWrites();
        for (int i = 0; i < 10; ++i)
            PrefManager::SetPrefInteger(QStringLiteral("n"), i);
        QCOMPARE(writes.count(), 0);
        if (how == QLatin1String("init")) {
            PrefManager::InitPrefs(kFileName);
        } else {
            endTurn();
            QCOMPARE(writes.count(), how == QLatin1String("turn") ? 1 : 0);
        }
        if (how == QLatin1String("release")) {
            PrefManager::ReleaseWrites();
            QCOMPARE(writes.count(), 0);
            endTurn();
        }
        if (how == QLatin1String("pending"))
            PrefManager::WritePending();
        endTurn();
        QCOMPARE(writes.count(), 1);
        QCOMPARE(readAll(prefPath()), QByteArray("3.2.2 (873) release\nkept\n1\nn\n9\n"));
        PrefManager::WritePending(); // nothing waits
        QCOMPARE(writes.count(), 1);
        // Writes back to back are counted each.
        PrefManager::ReleaseWrites();
        for (int i = 0; i < 2; ++i) {
            PrefManager::SetPrefInteger(QStringLiteral("n"), i);
            PrefManager::WritePending();
        }
        QCOMPARE(writes.count(), 3);
    }

    // A fresh account has no ~/.config yet: the platform's folder is made (owner-only) and the
    // file written on the first request, as the platform's own programs do.
    void freshAccountCreatesTheFolder_data()
    {
        QTest::addColumn<bool>("useXdg");
        QTest::newRow("empty home") << false;
        QTest::newRow("XDG_CONFIG_HOME two levels missing") << true;
    }
    void freshAccountCreatesTheFolder()
    {
        QFETCH(bool, useXdg);
        const QString emptyHome = mHome->filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(emptyHome));
        qputenv("HOME", emptyHome.toUtf8());
        const QString folder =
            useXdg ? emptyHome + QStringLiteral("/cfg/deeper") : emptyHome + QStringLiteral("/.config");
        if (useXdg)
            qputenv("XDG_CONFIG_HOME", folder.toUtf8());
        else
            qunsetenv("XDG_CONFIG_HOME");

        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("null"));
        PrefManager::SetPref(QStringLiteral("k"), QStringLiteral("v"));
        endTurn();
        QCOMPARE(mDebugLines, QStringList());
        QCOMPARE(QFile::permissions(folder) & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(readAll(QDir(folder).filePath(kFileName)), QByteArray("3.2.2 (873) release\nk\nv\n"));
    }

    // A folder that cannot be made: the message, values kept for the run, nothing written.
    void folderThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("homeKind");
        QTest::newRow("home is a file") << "file";
        // A read-only folder does not stop root; the other rows cover root.
        if (::geteuid() != 0)
            QTest::newRow("read-only home") << "read-only";
        QTest::newRow("XDG_CONFIG_HOME below a file") << "xdg-below-file";
    }
    void folderThatCannotBeMade()
    {
        QFETCH(QString, homeKind);
        const QString homePath = mHome->filePath(QStringLiteral("home"));
        qunsetenv("XDG_CONFIG_HOME");
        if (homeKind == QStringLiteral("read-only")) {
            QVERIFY(QDir().mkpath(homePath));
            QVERIFY(QFile::setPermissions(homePath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            QVERIFY(writeAll(homePath, "not a folder"));
        }
        if (homeKind == QStringLiteral("xdg-below-file"))
            qputenv("XDG_CONFIG_HOME", (homePath + QStringLiteral("/config")).toUtf8());
        qputenv("HOME", homePath.toUtf8());

        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("null"));
        QCOMPARE(logged(), (QStringList{kNoFolder, kReadFailed}));
        mDebugLines.clear();

        PrefManager::SetPref(QStringLiteral("k"), QStringLiteral("v"));
        endTurn();
        QCOMPARE(logged(), (QStringList{kNoFolder, kWriteFailed}));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("v"));
        // A bug report carries them too.
        QCOMPARE(VorloCore::recentLog, (QStringList{kNoFolder, kReadFailed, kNoFolder, kWriteFailed}));
        if (homeKind == QStringLiteral("read-only")) {
            QVERIFY(QDir(homePath).isEmpty());
            QFile::setPermissions(homePath,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // A relative XDG_CONFIG_HOME would name a folder that depends on where the program was
    // started from: as the base-folder rules ask, it is ignored for ~/.config, and the log says so
    // once. With a relative HOME as well no folder can be named: nothing is kept, and nothing is
    // made in the working folder either way.
    void relativeFolderIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("xdg");       // empty: unset
        QTest::addColumn<QStringList>("messages"); // "@home": the absolute home folder
        const QString ignored =
            QStringLiteral("WARN: XDG_CONFIG_HOME is a relative path (\"%1\") and is ignored; "
                           "the folder used is @home/.config.");
        QTest::newRow("relative XDG_CONFIG_HOME")
            << QByteArray("@abs") << QByteArray("relative/config")
            << QStringList{ignored.arg(QStringLiteral("relative/config"))};
        QTest::newRow("XDG_CONFIG_HOME ./config") << QByteArray("@abs") << QByteArray("./config")
                                                  << QStringList{ignored.arg(QStringLiteral("./config"))};
        // Only a path that begins with "/" is absolute; Qt's own rule also takes ":" (resources).
        QTest::newRow("XDG_CONFIG_HOME :config") << QByteArray("@abs") << QByteArray(":config")
                                                 << QStringList{ignored.arg(QStringLiteral(":config"))};
        QTest::newRow("relative HOME, no XDG_CONFIG_HOME")
            << QByteArray("home") << QByteArray()
            << QStringList{
                   QStringLiteral("WARN: HOME is a relative path (\"home\") and is ignored; no folder is "
                                  "named without it."),
                   kNoFolder, kReadFailed, kNoFolder, kWriteFailed};
    }
    void relativeFolderIsIgnored()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, xdg);
        QFETCH(QStringList, messages);
        // Started from a folder of the test's own, so that nothing could land in the build folder.
        const QString started = mHome->filePath(QStringLiteral("cwd"));
        QVERIFY(QDir().mkpath(started));
        const QString savedCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(started));
        const QString absoluteHome = mHome->filePath(QStringLiteral("home"));
        qputenv("HOME", home == "@abs" ? absoluteHome.toUtf8() : home);
        if (xdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);

        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("null"));
        PrefManager::SetPref(QStringLiteral("k"), QStringLiteral("v"));
        endTurn();
        QVERIFY(QDir::setCurrent(savedCwd));
        messages.replaceInStrings(QStringLiteral("@home"), absoluteHome);
        QCOMPARE(logged(), messages);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("v"));
        const QString kept = absoluteHome + QStringLiteral("/.config/") + kFileName;
        QCOMPARE(readAll(kept),
                 home == "@abs" ? QByteArray("3.2.2 (873) release\nk\nv\n") : QByteArray("<unreadable>"));
        QVERIFY2(QDir(started).isEmpty(), "nothing is made in the working folder");
    }

    // A preferences file kept as a link into the user's own dotfiles is written through it; a
    // link that another user put at its name is refused and the file it names stays as it was.
    void preferencesFileBehindALink_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("the user's own link") << true;
        QTest::newRow("another user's link") << false;
    }
    void preferencesFileBehindALink()
    {
        QFETCH(bool, own);
        const QString dotfiles = mHome->filePath(QStringLiteral("dotfiles"));
        QVERIFY(QDir().mkpath(dotfiles));
        const QString kept = dotfiles + QStringLiteral("/glintar-prefs");
        const QByteArray before("3.2.2 (873) release\nk\nold\n");
        QVERIFY(writeAll(kept, before));
        QVERIFY(QFile::remove(prefPath()) || !QFile::exists(prefPath()));
        if (!GlintarTest::plantLink(prefPath(), kept, own ? ::geteuid() : GlintarTest::kOtherUser))
            GLINTAR_NEEDS_ROOT("links cannot be given to another user here");
        PrefManager::InitPrefs(kFileName); // read again, through the link

        PrefManager::SetPref(QStringLiteral("k"), QStringLiteral("new"));
        endTurn();
        QVERIFY(QFileInfo(prefPath()).isSymLink());
        if (own) {
            QCOMPARE(readAll(kept), QByteArray("3.2.2 (873) release\nk\nnew\n"));
            QVERIFY(!logged().contains(kWriteFailed));
        } else {
            QCOMPARE(readAll(kept), before);
            QCOMPARE(logged(), QStringList{kWriteFailed});
        }
    }

    void failedWriteLeavesOldFile()
    {
        PrefManager::SetPref(QStringLiteral("active-screen"), QStringLiteral("1"));
        endTurn();
        const QByteArray before = readAll(prefPath());
        {
            FileSizeLimit limit(16);
            if (!limit.active())
                GLINTAR_CANNOT_RUN("cannot limit the file size here (setrlimit RLIMIT_FSIZE refused)");
            PrefManager::SetPref(QStringLiteral("frameColor"), QString(200, u'F'));
            endTurn();
        }
        QCOMPARE(logged(), QStringList{kWriteFailed});
        QCOMPARE(readAll(prefPath()), before);
        QCOMPARE(QDir(configDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{kFileName}); // no temporary left
        // The new value lives on for this run and reaches the file with the next good write.
        QCOMPARE(PrefManager::GetPref(QStringLiteral("frameColor")), QString(200, u'F'));
        PrefManager::SetPref(QStringLiteral("active-screen"), QStringLiteral("0"));
        PrefManager::InitPrefs(kFileName);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("frameColor")), QString(200, u'F'));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("active-screen")), QStringLiteral("0"));
    }

    void unreadableFileIsNotRewritten()
    {
        // A directory where the file should be: it exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(prefPath()));
        QVERIFY(writeAll(QDir(prefPath()).filePath(QStringLiteral("inside")), "keep"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("null"));
        QCOMPARE(logged(), QStringList{kReadFailed});
        QVERIFY(QFileInfo(prefPath()).isDir());
        QCOMPARE(readAll(QDir(prefPath()).filePath(QStringLiteral("inside"))), QByteArray("keep"));
        // Read once per run: a second request does not try again.
        mDebugLines.clear();
        QCOMPARE(PrefManager::GetPref(QStringLiteral("k")), QStringLiteral("null"));
        QVERIFY(mDebugLines.isEmpty());
    }

    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("LF in value") << "k"
                                     << "a\nb";
        QTest::newRow("CR in value") << "k"
                                     << "a\rb";
        QTest::newRow("LF in key") << "k\nx"
                                   << "v";
    }
    void lineBreaksAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        PrefManager::SetPref(QStringLiteral("before"), QStringLiteral("1"));
        endTurn();
        const QByteArray file = readAll(prefPath());
        PrefManager::SetPref(key, value);
        QCOMPARE(logged().size(), 1);
        QVERIFY2(logged().constFirst().startsWith(QStringLiteral("_ERR: SetPref(): refused")),
                 qPrintable(logged().constFirst()));
        QCOMPARE(PrefManager::GetPref(key), QStringLiteral("null"));
        QCOMPARE(readAll(prefPath()), file);
        PrefManager::SetPref(QStringLiteral("after"), QStringLiteral("2"));
        PrefManager::InitPrefs(kFileName);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("before")), QStringLiteral("1"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("after")), QStringLiteral("2"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("b")), QStringLiteral("null"));
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
