// The one whole-file writer: a write is whole or the old file stays byte for byte, with a reason.
// The size limit stands in for a full disk; it is set in a child so that only the write fails.
#include "core/WholeFile.h"
#include "platform/files/ReplaceWhole.h"
#include "support/CannotRun.h"
#include "support/FileSizeLimitedChild.h"
#include "support/ForeignLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplacesWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(WholeFile::write(path, QByteArray(10000, 'x')));
        const WholeFile::Result second = WholeFile::write(path, "short");
        QVERIFY(second.ok);
        QVERIFY(second.error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("short"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
        QVERIFY(WholeFile::write(path, QByteArray())); // an empty file is a valid whole file
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // Every name the file system takes is written, up to its 255 bytes, whichever way the new
    // file is made: the temporary name beside it is cut to fit, never inside a letter.
    void longestNamesAreWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("named"); // made by its temporary name rather than unnamed
        QTest::addColumn<bool>("fits");
        for (const bool named : {false, true}) {
            const char *way = named ? "named" : "unnamed";
            for (const int bytes : {248, 249, 254, 255, 256})
                QTest::addRow("%d bytes, %s", bytes, way) << QString(bytes, u'n') << named << (bytes <= 255);
            // 255 bytes: "x" and 127 two-byte letters, cut where a letter would be split.
            QTest::addRow("255 bytes of letters, %s", way)
                << (QStringLiteral("x") + QString(127, QChar(0xE9))) << named << true;
        }
    }
    void longestNamesAreWritten()
    {
        QFETCH(QString, name);
        QFETCH(bool, named);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const auto creation = named ? ReplaceWhole::Creation::Named : ReplaceWhole::Creation::Unnamed;
        for (const QByteArray &content : {QByteArray("first"), QByteArray("second")}) {
            const ReplaceWhole::Result written = ReplaceWhole::write(path, content, std::nullopt, creation);
            QCOMPARE(bool(written), fits);
            if (fits)
                QCOMPARE(readAll(path), content);
        }
        QCOMPARE(filesIn(dir.path()), fits ? QStringList{name} : QStringList());
        if (fits) // and through the program's writer
            QVERIFY(WholeFile::write(path, "third"));
    }

    void permissionsAreSetBeforeTheFileAppears()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("private.log"));
        QVERIFY(WholeFile::write(path, "secret", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Every way a write can fail keeps what was there and names the file in its reason.
    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<int>("limit"); // 0: no limit
        QTest::addColumn<QString>("where");
        QTest::newRow("size limit mid-write") << 4096 << "a.txt";
        QTest::newRow("size limit at once") << 1 << "a.txt";
        QTest::newRow("folder gone") << 0 << "missing/a.txt";
        QTest::newRow("a folder in its place") << 0 << "folder";
    }
    void failuresKeepTheOldFile()
    {
        QFETCH(int, limit);
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("a.txt"));
        const QByteArray oldBytes("the good file\n");
        QVERIFY(WholeFile::write(old, oldBytes));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(where);
        const QByteArray big(64 * 1024, 'n');

        int result = 0;
        if (limit > 0) {
            result = FileSizeLimitedChild::run(rlim_t(limit), [&] {
                const WholeFile::Result r = WholeFile::write(path, big);
                return r.ok ? 1 : r.error.contains(path) ? 0 : 2;
            });
        } else {
            const WholeFile::Result r = WholeFile::write(path, big);
            result = r.ok ? 1 : r.error.contains(path) ? 0 : 2;
        }
        QCOMPARE(result, 0);
        QCOMPARE(readAll(old), oldBytes);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")}); // no temporary left
    }

    // A program killed while it writes (a child that SIGKILLs itself the moment its write passes
    // a size limit, halfway through the bytes) leaves the old file and no temporary file.
    void killedMidWriteLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs"));
        const QByteArray oldBytes("the good file\n");
        QVERIFY(WholeFile::write(path, oldBytes));
        const QByteArray big(256 * 1024, 'n');

        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, [](int) { ::kill(::getpid(), SIGKILL); });
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(big.size() / 2);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            (void)WholeFile::write(path, big);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(readAll(path), oldBytes);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("prefs")});
    }
    // A link at the name is followed only when it is the user's own (or root's), every link of a
    // chain alike: someone else's link in a folder both can write to never picks the file written.
    void linksOfOthersAreRefused_data()
    {
        QTest::addColumn<bool>("firstIsOwn");  // the link at the name
        QTest::addColumn<bool>("secondIsOwn"); // a second link after it; absent when not chained
        QTest::addColumn<bool>("chained");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("followed");
        QTest::newRow("own link to a file") << true << true << false << true << true;
        QTest::newRow("own dangling link") << true << true << false << false << true;
        QTest::newRow("own chain") << true << true << true << true << true;
        QTest::newRow("another user's link to a file") << false << true << false << true << false;
        QTest::newRow("another user's dangling link") << false << true << false << false << false;
        QTest::newRow("own link to another user's link") << true << false << true << true << false;
        QTest::newRow("own link to another user's dangling link") << true << false << true << false << false;
    }
    void linksOfOthersAreRefused()
    {
        QFETCH(bool, firstIsOwn);
        QFETCH(bool, secondIsOwn);
        QFETCH(bool, chained);
        QFETCH(bool, targetExists);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("dotfile"));
        const QByteArray oldBytes("export PATH\n");
        if (targetExists)
            QVERIFY(WholeFile::write(target, oldBytes));
        const uid_t self = ::geteuid();
        const QString second = dir.filePath(QStringLiteral("second"));
        if (chained &&
            !GlintarTest::plantLink(second, QStringLiteral("dotfile"), // relative, as users make them
                                    secondIsOwn ? self : GlintarTest::kOtherUser))
            GLINTAR_NEEDS_ROOT("links cannot be given to another user here");
        const QString name = dir.filePath(QStringLiteral("unit.json.sim"));
        if (!GlintarTest::plantLink(name, chained ? second : target,
                                    firstIsOwn ? self : GlintarTest::kOtherUser))
            GLINTAR_NEEDS_ROOT("links cannot be given to another user here");
        const QStringList before = filesIn(dir.path());

        const WholeFile::Result written = WholeFile::write(name, "{}");
        QCOMPARE(written.ok, followed);
        QVERIFY(QFileInfo(name).isSymLink()); // the link itself is never replaced
        if (followed) {
            QCOMPARE(readAll(target), QByteArray("{}"));
            return;
        }
        QVERIFY2(written.error.contains(name) &&
                     written.error.contains(QString::number(GlintarTest::kOtherUser)),
                 qPrintable(written.error));
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(readAll(target), oldBytes);
        QCOMPARE(filesIn(dir.path()), before);
    }

    // The bits of a file that is replaced are kept; a new file gets 0666 less the umask.
    void replacedFileKeepsItsPermissions()
    {
        QTemporaryDir dir;
        const auto modeOf = [](const QString &path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : ~0u;
        };
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(WholeFile::write(path, "one",
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(WholeFile::write(path, "two"));
        QCOMPARE(modeOf(path), 0640u);
        const mode_t mask = ::umask(027);
        const QString fresh = dir.filePath(QStringLiteral("b.txt"));
        const bool written = bool(WholeFile::write(fresh, "new"));
        ::umask(mask);
        QVERIFY(written);
        QCOMPARE(modeOf(fresh), 0640u);
    }

    // Another user's file at the name hands none of its bits on, whatever they are: the file
    // written is the user's own and gets 0666 less the umask, as a new file does.
    void filesOfOthersHandNoBitsOn_data()
    {
        QTest::addColumn<unsigned>("othersBits");
        QTest::addColumn<bool>("throughOwnLink");
        QTest::newRow("world-writable") << 0666u << false;
        QTest::newRow("set-user-id executable") << 04777u << false;
        QTest::newRow("world-writable, through the user's link") << 0666u << true;
    }
    void filesOfOthersHandNoBitsOn()
    {
        QFETCH(unsigned, othersBits);
        QFETCH(bool, throughOwnLink);
        QTemporaryDir dir;
        const QString others = dir.filePath(QStringLiteral("shared.txt"));
        const QByteArray name = QFile::encodeName(others);
        QVERIFY(WholeFile::write(others, "theirs"));
        if (::chown(name.constData(), GlintarTest::kOtherUser, static_cast<gid_t>(-1)) != 0)
            GLINTAR_NEEDS_ROOT("a file cannot be given to another user here");
        QCOMPARE(::chmod(name.constData(), othersBits), 0);
        QString path = others;
        if (throughOwnLink) {
            path = dir.filePath(QStringLiteral("link.txt"));
            QVERIFY(GlintarTest::plantLink(path, others, ::geteuid()));
        }
        const mode_t mask = ::umask(022);
        const bool written = bool(WholeFile::write(path, "mine"));
        ::umask(mask);
        QVERIFY(written);
        struct stat info {};
        QCOMPARE(::stat(name.constData(), &info), 0);
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(info.st_mode & 07777, 0644u);
        QCOMPARE(readAll(others), QByteArray("mine"));
    }
};

GLINTAR_TEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
