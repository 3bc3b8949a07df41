// The menu-cache file name: ordinary names exactly as always, device texts that could leave the
// folder or hide the file encoded, and the path kept inside the cache folder.

#include "device/MenuCacheName.h"

#include <QDir>
#include <QTest>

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
        QTest::newRow("separators") << "a/b"
                                    << "..\\x"
                                    << "3"
                                    << "a%2Fb_%2E.%5Cx_3.cached.json";
        QTest::newRow("leading dot in each part") << ".."
                                                  << ".5"
                                                  << "."
                                                  << "%2E._%2E5_%2E.cached.json";
        QTest::newRow("percent itself") << "50%"
                                        << "1"
                                        << "2"
                                        << "50%25_1_2.cached.json";
        QTest::newRow("device byte 0xE9 as UTF-8") << QString(QChar(0xE9)) << "1"
                                                   << "2"
                                                   << "%C3%A9_1_2.cached.json";
        QTest::newRow("control characters") << QString("a\nb") << QString(QChar(0)) << "2"
                                            << "a%0Ab_%00_2.cached.json";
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
        const QString folder = QDir::tempPath() + "/cache";
        const QString path = MenuCacheName::filePath(folder, model, sw, hw);
        QCOMPARE(path, QDir::cleanPath(folder) + "/" + name);
    }

    void noFolderNoPath() { QCOMPARE(MenuCacheName::filePath(QString(), "X1", "1", "2"), QString()); }
};

QTEST_GUILESS_MAIN(TestMenuCacheName)
#include "tst_menu_cache_name.moc"
