// The one whole-file writer: a write is whole or the old file stays byte for byte, with a reason.
// The size limit stands in for a full disk; it is set in a child so that only the write fails.
#include "core/WholeFile.h"
#include "support/FileSizeLimitedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
