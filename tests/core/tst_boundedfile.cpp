// The one bounded reader of outside files: a regular file within its bound is read whole; a
// larger one, one whose content runs past what its size said, and anything that is no regular
// file (a device that never ends, a FIFO with or without a writer) is refused at once, with
// memory held to the bound. Each read runs in a watched child, so a reader that waits or reads
// without end fails the test instead of hanging it.
#include "core/BoundedFile.h"
#include "support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace GlintarTest;

Q_DECLARE_METATYPE(BoundedFile::Failure)

namespace {

constexpr qint64 kBound = 1024 * 1024;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads path in a watched child and checks the result there; 0 when it is as expected.
WatchedChild::Outcome readInChild(const QString &path, qint64 bound, BoundedFile::Failure failure,
                                  const QByteArray &bytes, const QString &error)
{
    return WatchedChild::run(5000, 64 * 1024 * 1024, [&] {
        const BoundedFile::Result read = BoundedFile::read(path, bound);
        const bool asExpected = read.failure == failure && read.bytes == bytes && read.error == error &&
                                bool(read) == (failure == BoundedFile::Failure::None);
        if (!asExpected)
            std::fprintf(stderr, "read: failure %d, %lld bytes, error \"%s\"\n", int(read.failure),
                         qlonglong(read.bytes.size()), qPrintable(read.error));
        return asExpected ? 0 : 1;
    });
}

} // namespace

class TestBoundedFile : public QObject {
    Q_OBJECT
private slots:
    void regularFiles_data()
    {
        QTest::addColumn<qint64>("size"); // -1: no file
        QTest::addColumn<BoundedFile::Failure>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << qint64(0) << BoundedFile::Failure::None << QString();
        QTest::newRow("small") << qint64(100) << BoundedFile::Failure::None << QString();
        QTest::newRow("more than one piece")
            << qint64(200 * 1024 + 7) << BoundedFile::Failure::None << QString();
        QTest::newRow("exactly the bound") << kBound << BoundedFile::Failure::None << QString();
        QTest::newRow("one byte past the bound")
            << kBound + 1 << BoundedFile::Failure::TooLarge << QStringLiteral("file too large");
        QTest::newRow("missing") << qint64(-1) << BoundedFile::Failure::CannotOpen
                                 << QStringLiteral("No such file or directory");
    }
    void regularFiles()
    {
        QFETCH(qint64, size);
        QFETCH(BoundedFile::Failure, failure);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QByteArray bytes;
        for (qint64 i = 0; i < size; ++i)
            bytes.append(char('a' + i % 26));
        if (size >= 0)
            QVERIFY(writeFile(path, bytes));
        const QByteArray expected = failure == BoundedFile::Failure::None ? bytes : QByteArray();
        const WatchedChild::Outcome outcome = readInChild(path, kBound, failure, expected, error);
        QCOMPARE(outcome.exitCode, 0);
        // Read through a link as well: only what the name stands for counts.
        if (size >= 0) {
            const QString link = dir.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(path, link));
            QCOMPARE(readInChild(link, kBound, failure, expected, error).exitCode, 0);
        }
    }

    // What stands at the name is no regular file, or is one that runs past its bound: refused
    // within a second, the reader's memory within the bound.
    void hostileShapes_data()
    {
        QTest::addColumn<HostileShape>("shape");
        QTest::addColumn<BoundedFile::Failure>("failure");
        for (const HostileShape shape : kEveryHostileShape)
            QTest::newRow(shapeName(shape))
                << shape
                << (shape == HostileShape::GrowingFile ? BoundedFile::Failure::TooLarge
                                                       : BoundedFile::Failure::NotRegularFile);
    }
    void hostileShapes()
    {
        QFETCH(HostileShape, shape);
        QFETCH(BoundedFile::Failure, failure);
        QTemporaryDir dir;
        const HostileFile file(shape, dir.filePath(QStringLiteral("hostile")));
        QVERIFY(file.ok());
        QVERIFY(file.grownPast(kBound));
        const QString error = failure == BoundedFile::Failure::TooLarge
                                  ? QStringLiteral("file too large")
                                  : QStringLiteral("not a regular file");
        const WatchedChild::Outcome outcome = readInChild(file.path(), kBound, failure, {}, error);
        QVERIFY2(!outcome.timedOut, "the read waited");
        QVERIFY2(!outcome.overMemory, "the read went on past its bound");
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.elapsedMs < 1000, qPrintable(QString::number(outcome.elapsedMs)));
        QVERIFY(outcome.memoryGrowth < 2 * kBound + 16 * 1024 * 1024);
    }

    // A folder opens, but is no file.
    void aFolderIsRefused()
    {
        QTemporaryDir dir;
        QCOMPARE(readInChild(dir.path(), kBound, BoundedFile::Failure::NotRegularFile, {},
                             QStringLiteral("not a regular file"))
                     .exitCode,
                 0);
    }

    // A regular file whose size reads 0 while it holds more (as the system's own files do): the
    // pieces stop one byte past the bound, whatever the size said.
    void contentPastWhatTheSizeSaidIsRefused()
    {
        const QString path = QStringLiteral("/proc/self/maps");
        QFile probe(path);
        QVERIFY(probe.open(QIODevice::ReadOnly));
        QCOMPARE(probe.size(), 0);
        QVERIFY(probe.readAll().size() > 64);
        QCOMPARE(readInChild(path, 64, BoundedFile::Failure::TooLarge, {}, QStringLiteral("file too large"))
                     .exitCode,
                 0);
    }
};

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "tst_boundedfile.moc"
