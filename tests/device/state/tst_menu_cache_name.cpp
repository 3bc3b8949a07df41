// The menu-cache file name: ordinary names exactly as always, device texts that could leave the
// folder or hide the file encoded, and the path kept inside the cache folder.

#include "core/WholeFile.h"
#include "device/MenuCacheName.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Checks how three device texts (model, software version, hardware version) become one cache file
// name and then a path below a folder. The table-driven tests give fileName the raw texts and
// compare the escaped name, then check that filePath puts that same name after the cleaned folder.
// The long-name tests go on to the disk: they write through WholeFile and look the file up again
// by a freshly built path, so a name has to be both storable and repeatable. The tests share no
// state, and those that write use a temporary folder of their own.
class TestMenuCacheName : public QObject {
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<QString>("hw");
        QTest::addColumn<QString>("name");
        QTest::newRow("ordinary") << "X1"
                                  << "1.0"
                                  << "3"
                                  << "X1_1.0_3.cached.json";
        QTest::newRow("blanks, plus and minus stay") << "GL 100+"
                                                     << "2.1-b"
                                                     << "rev_A"
                                                     << "GL 100+_2.1-b_rev_A.cached.json";
        // A separator is escaped wherever it stands, a dot just at the start of a part: "..\x"
        // gives "%2E.%5Cx", with its second dot left alone. One escaped dot is enough, since the
        // part is then no longer a step to the parent folder.
        QTest::newRow("separators") << "a/b"
                                    << "..\\x"
                                    << "3"
                                    << "a%2Fb_%2E.%5Cx_3.cached.json";
        QTest::newRow("leading dot in each part") << ".."
                                                  << ".5"
                                                  << "."
                                                  << "%2E._%2E5_%2E.cached.json";
        // The escape sign has to be escaped too. Otherwise a device text "a%2Fb" and the text
        // "a/b" would end in the same file name.
        QTest::newRow("percent itself") << "50%"
                                        << "1"
                                        << "2"
                                        << "50%25_1_2.cached.json";
        QTest::newRow("device byte 0xE9 as UTF-8") << QString(QChar(0xE9)) << "1"
                                                   << "2"
                                                   << "%C3%A9_1_2.cached.json";
        // QString(QChar(0)) is a string of one zero character, not an empty one, so it must show
        // up as "%00" and stay distinct from the empty part in the next row.
        QTest::newRow("control characters") << QStringLiteral("a\nb") << QString(QChar(0)) << "2"
                                            << "a%0Ab_%00_2.cached.json";
        // Both underscores stay when the texts are empty, so a unit that reports nothing still
        // gets a usable name.
        QTest::newRow("empty parts") << ""
                                     << ""
                                     << ""
                                     << "__.cached.json";
    }
    void names()
    {
        QFETCH(QString, model);
        QFETCH(QString, sw);
        QFETCH(QString, hw);
        QFETCH(QString, name);
        QCOMPARE(MenuCacheName::fileName(model, sw, hw), name);
        // The folder is not created here, as the paths are compared as text. The expected value is
        // built from the cleaned folder because the temporary path of a system may hold redundant
        // separators.
        const QString folder = QDir::tempPath() + QStringLiteral("/cache");
        const QString path = MenuCacheName::filePath(folder, model, sw, hw);
        QCOMPARE(path, QDir::cleanPath(folder) + QStringLiteral("/") + name);
    }

    // Names past what a file name can hold: each long part cut (never inside an escape), a hash
    // of the whole name added, the same on every call, written and found again on a real disk.
    void longNames_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<QString>("hw");
        QTest::addColumn<QString>("prefix"); // what the shortened name starts with
        const QString a300(300, u'A');
        QTest::newRow("long model") << a300 << "1.0"
                                    << "3" << QString(69, u'A') + QStringLiteral("_1.0_3-");
        // The worst case for the total length: 3 x 69 characters, two underscores, the hyphen, 16
        // hash digits and the 12 characters of ".cached.json" make 238, within the 240 checked
        // below.
        QTest::newRow("three long parts")
            << a300 << QString(100, u'b') << QString(90, u'c')
            << QString(69, u'A') + QStringLiteral("_") + QString(69, u'b') + QStringLiteral("_") +
                   QString(69, u'c') + QStringLiteral("-");
        // "ab" + 80 x "%C3%A9": 69 would end one character into an escape, so the cut is at 68.
        QTest::newRow("escape at the cut")
            << QStringLiteral("ab") + QString(80, QChar(0xE9)) << "1"
            << "2" << QStringLiteral("ab") + QStringLiteral("%C3%A9").repeated(11) + QStringLiteral("_1_2-");
    }
    void longNames()
    {
        QFETCH(QString, model);
        QFETCH(QString, sw);
        QFETCH(QString, hw);
        QFETCH(QString, prefix);
        const QString name = MenuCacheName::fileName(model, sw, hw);
        QVERIFY2(name.startsWith(prefix), qPrintable(name));
        static const QRegularExpression tail(QStringLiteral("-[0-9a-f]{16}\\.cached\\.json$"));
        QVERIFY2(tail.match(name).hasMatch(), qPrintable(name));
        QVERIFY(name.size() <= 240);
        // The name is the key by which a later run finds the file, so a second call with the same
        // texts must give the same hash.
        QCOMPARE(MenuCacheName::fileName(model, sw, hw), name);

        QTemporaryDir cache;
        const QString path = MenuCacheName::filePath(cache.path(), model, sw, hw);
        QVERIFY(!path.isEmpty());
        const WholeFile::Result written = WholeFile::write(path, "{}");
        QVERIFY2(written.ok, qPrintable(written.error));
        // The path is built afresh instead of reusing the one written to, as a later lookup would
        // do it.
        QVERIFY(QFile::exists(MenuCacheName::filePath(cache.path(), model, sw, hw)));
    }

    void longNamesKeepUnitsApart()
    {
        const QString base(300, u'M');
        // The two models differ in character 301, far behind the cut at 69, so the readable parts
        // are equal and the hash alone keeps the names apart.
        QVERIFY(
            MenuCacheName::fileName(base + QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")) !=
            MenuCacheName::fileName(base + QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")));
        // The longest name kept as it is: 248 characters, the limit minus the writer's temporary
        // suffix. Every write of it works, whatever temporary name the writer draws.
        const QString kept(248 - 16, u'k');
        // 232 letters and the 16 characters of "_1_2.cached.json" make exactly 248.
        QCOMPARE(MenuCacheName::fileName(kept, QStringLiteral("1"), QStringLiteral("2")),
                 kept + QStringLiteral("_1_2.cached.json"));
        QTemporaryDir cache;
        const QString path =
            MenuCacheName::filePath(cache.path(), kept, QStringLiteral("1"), QStringLiteral("2"));
        for (int i = 0; i < 40; ++i) {
            const WholeFile::Result written = WholeFile::write(path, "{}");
            QVERIFY2(written.ok, qPrintable(written.error));
        }
        // One letter more makes 249 and brings in the shortening: 69 letters, "_1_2-", 16 digits
        // and the ending, 102 characters in all.
        QVERIFY(MenuCacheName::fileName(kept + QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("2"))
                    .size() < 248);
    }

    void noFolderNoPath()
    {
        // Without a folder the answer must be empty. Joining the parts regardless would give
        // "/X1_1_2.cached.json", a file in the root folder.
        QCOMPARE(MenuCacheName::filePath(QString(), QStringLiteral("X1"), QStringLiteral("1"),
                                         QStringLiteral("2")),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TestMenuCacheName)
#include "tst_menu_cache_name.moc"
