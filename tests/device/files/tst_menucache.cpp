// The menu cache on the wire: against the unit emulator, the first connection of a model and
// versions downloads and writes the cache, the next builds its panel from it without a single
// menu request, a damaged cache file gives way to a fresh download, and device texts that make
// the file name stay inside the cache folder.

#include "FilesTestSupport.h"
#include "support/StateFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace FilesTest;
using namespace StateTest;
using GlintarTest::UnitDescription;
using GlintarTest::UnitEmulator;

namespace {

// Requests only the menu download makes: control definition, value-list item. (The menu count
// and headers are also asked for to check a cache entry before it is used.)
bool askedForMenus(const UnitEmulator &emu)
{
    const QList<int> log = emu.requestLog();
    return log.contains(0x14) || log.contains(0x16);
}

struct Connection {
    std::shared_ptr<Glintar> unit;
    std::shared_ptr<UnitEmulator> emu;
};

Connection connectUnit(StateFixture &f, const UnitDescription &d)
{
    Connection c;
    c.unit = f.plugIn(d, &c.emu);
    if (c.unit && StateFixture::stepUntilState(*c.unit, CommState::Refresh) < 0)
        c.unit.reset();
    return c;
}

QStringList filesIn(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestMenuCache : public QObject {
    Q_OBJECT
private slots:
    void secondConnectionUsesCache();
    void otherHardwareVersionDownloads();
    void damagedCacheDownloadsAfresh_data();
    void damagedCacheDownloadsAfresh();
    void hostileNamesStayInCacheFolder();
};

void TestMenuCache::secondConnectionUsesCache()
{
    QTemporaryDir dir;
    StateFixture f;
    f.host.cache = dir.path();
    const UnitDescription d = GlintarTest::sampleUnit();

    const Connection first = connectUnit(f, d);
    QVERIFY(first.unit);
    QVERIFY(askedForMenus(*first.emu));
    const QString cacheFile =
        dir.filePath(QString::fromUtf8(d.modelNumber + "_" + d.swVersion + "_" + d.hwVersion) +
                     QStringLiteral(".cached.json"));
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(cacheFile).fileName()});
    QVERIFY(!first.unit->stateMachine().download().cachedMenu);
    const QByteArray written = readAll(cacheFile);

    UnitDescription second = d;
    second.name = "Unit 2";
    second.serial = "000002";
    const Connection next = connectUnit(f, second);
    QVERIFY(next.unit);
    QVERIFY(!askedForMenus(*next.emu));
    QVERIFY(next.unit->stateMachine().download().cachedMenu);
    QCOMPARE(f.panel.builds, 2);
    // The unit keeps its own identity; only the model texts come from the file.
    QCOMPARE(next.unit->identity().name, QStringLiteral("Unit 2"));
    QCOMPARE(next.unit->identity().serialNumber, QStringLiteral("000002"));
    QCOMPARE(next.unit->GLMenus().size(), first.unit->GLMenus().size());
    for (qsizetype k = 0; k < first.unit->GLMenus().size(); ++k) {
        QCOMPARE(next.unit->GLMenus()[k]->menuName, first.unit->GLMenus()[k]->menuName);
        QCOMPARE(next.unit->GLMenus()[k]->controlNumbers, first.unit->GLMenus()[k]->controlNumbers);
    }
    for (std::size_t i = 0; i < 256; ++i) {
        QCOMPARE(bool(next.unit->GLControls()[i]), bool(first.unit->GLControls()[i]));
        if (first.unit->GLControls()[i]) {
            QCOMPARE(next.unit->GLControls()[i]->controlName, first.unit->GLControls()[i]->controlName);
            QCOMPARE(next.unit->GLControls()[i]->controlPUI, first.unit->GLControls()[i]->controlPUI);
            QCOMPARE(next.unit->GLControls()[i]->controlValueList,
                     first.unit->GLControls()[i]->controlValueList);
        }
    }
    // A cache file is written once and then only read.
    QCOMPARE(readAll(cacheFile), written);
}

void TestMenuCache::otherHardwareVersionDownloads()
{
    QTemporaryDir dir;
    StateFixture f;
    f.host.cache = dir.path();
    UnitDescription d = GlintarTest::sampleUnit();
    QVERIFY(connectUnit(f, d).unit);
    d.hwVersion = "4";
    const Connection other = connectUnit(f, d);
    QVERIFY(other.unit);
    QVERIFY(askedForMenus(*other.emu));
    QCOMPARE(filesIn(dir.path()).size(), 2);
}

void TestMenuCache::damagedCacheDownloadsAfresh_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated") << QByteArray(R"({"format":1,"modelNumber":"GL100","menu":[{"na)");
    QTest::newRow("format 2") << QByteArray(
        R"({"format":2,"modelNumber":"GL100","modelName":"G","menu":[],"control":[]})");
    QTest::newRow("empty") << QByteArray();
}

void TestMenuCache::damagedCacheDownloadsAfresh()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    StateFixture f;
    f.host.cache = dir.path();
    const UnitDescription d = GlintarTest::sampleUnit();
    const QString cacheFile = dir.filePath(QStringLiteral("GL100_1.0_3.cached.json"));
    QVERIFY(writeAll(cacheFile, content));

    const Connection c = connectUnit(f, d);
    QVERIFY(c.unit);
    QVERIFY(f.logged(QStringLiteral("_ERR: Sim file: ") + cacheFile + QStringLiteral(" failed to load.")));
    QVERIFY(askedForMenus(*c.emu));
    QCOMPARE(c.unit->GLMenus().size(), qsizetype(d.menus.size()));
    QCOMPARE(readAll(cacheFile + QStringLiteral(".bad")), content);

    // The download wrote a good cache: the next unit of the model uses it.
    const Connection next = connectUnit(f, d);
    QVERIFY(next.unit);
    QVERIFY(!askedForMenus(*next.emu));
    QCOMPARE(next.unit->GLMenus().size(), qsizetype(d.menus.size()));
}

void TestMenuCache::hostileNamesStayInCacheFolder()
{
    QTemporaryDir root;
    const QString cache = root.filePath(QStringLiteral("Cache"));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Cache")));
    StateFixture f;
    f.host.cache = cache;
    UnitDescription d = GlintarTest::sampleUnit();
    d.modelNumber = "../../evil";
    d.swVersion = "/etc/x";
    d.hwVersion = "..";
    QVERIFY(connectUnit(f, d).unit);
    QCOMPARE(filesIn(root.path()), QStringList{QStringLiteral("Cache")});
    const QStringList inCache = filesIn(cache);
    QCOMPARE(inCache.size(), 1);
    QVERIFY(!inCache.at(0).startsWith(QLatin1Char('.')) && !inCache.at(0).contains(QLatin1Char('/')));
    // The same hostile texts find the same file again.
    const Connection next = connectUnit(f, d);
    QVERIFY(next.unit);
    QVERIFY(!askedForMenus(*next.emu));
}

QTEST_GUILESS_MAIN(TestMenuCache)
#include "tst_menucache.moc"
