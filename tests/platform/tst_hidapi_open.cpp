// The real hidapi backend handed paths that are not HID devices: each open is refused, and the
// process survives it. hidapi 0.13 frees its device on a node that fails HIDIOCGRDESCSIZE and
// then writes its error text into it: with glibc's own allocator the process dies of it at once
// (valgrind shows the use after free too; the address sanitizer's allocator hides it).
#include "platform/hid/HidapiBackend.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class HidapiOpenTest : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsNotHid_data();
    void refusesWhatIsNotHid();

private:
    QTemporaryDir mDir;
};

void HidapiOpenTest::refusesWhatIsNotHid_data()
{
    QVERIFY(mDir.isValid());
    const QString file = mDir.filePath(QStringLiteral("regular"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write("not a device") > 0);
    f.close();
    const QString fifo = mDir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString locked = mDir.filePath(QStringLiteral("locked"));
    QFile l(locked);
    QVERIFY(l.open(QIODevice::WriteOnly));
    l.close();
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);

    // Why each is refused, as the log tells the user.
    using F = Hid::OpenFailure;
    QTest::addColumn<QString>("path");
    QTest::addColumn<F>("failure");
    QTest::newRow("character device that is not hidraw") << QStringLiteral("/dev/null") << F::NotHid;
    QTest::newRow("regular file") << file << F::NotHid;
    QTest::newRow("named pipe") << fifo << F::NotHid; // a non-blocking look: no writer needed
    QTest::newRow("folder") << mDir.path() << F::Failed;
    QTest::newRow("missing path") << mDir.filePath(QStringLiteral("missing")) << F::Gone;
    QTest::newRow("a node this user may not open") << locked << F::NoPermission;
}

void HidapiOpenTest::refusesWhatIsNotHid()
{
    QFETCH(QString, path);
    QFETCH(Hid::OpenFailure, failure);
    if (failure == Hid::OpenFailure::NoPermission && ::geteuid() == 0)
        QSKIP("root may open every file");
    Hid::HidapiBackend backend;
    QVERIFY(!backend.openPath(path));
    QCOMPARE(backend.lastOpenFailure(), failure);
}

QTEST_GUILESS_MAIN(HidapiOpenTest)
#include "tst_hidapi_open.moc"
