// Description files on disk: the compact UTF-8 text written whole, the failures of reading one
// (each with its fixture) and setting a bad cache file aside, and the simulator-file dialog.

#include "FilesTestSupport.h"
#include "GlintarVersion.h"
#include "device/files/MenuCacheFolder.h"
#include "support/FileSizeLimitedChild.h"
#include "support/UnitSetup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace FilesTest;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(FILES_FIXTURES "/") + name;
}

std::shared_ptr<Glintar> smallUnit(const QString &name = QStringLiteral("Studio A"))
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.modelNumber = QStringLiteral("GL-100");
        identity.modelName = QStringLiteral("Glintar");
        identity.name = name;
        identity.swVersion = QStringLiteral("1.4");
        identity.hwVersion = QStringLiteral("3");
    });
    unit->SetGLControl(2, makeControl(2, QStringLiteral("Gain \u00e9"), 4, 7));
    makeMenu(unit, QStringLiteral("Video"), {2});
    return unit;
}

} // namespace

class TestDescriptionFiles : public QObject {
    Q_OBJECT
private slots:
    void writesCompactUtf8Whole();
    void fullestDescriptionReadsBack();
    void replacesExistingFile();
    void failedWriteLeavesTarget();
    void fullDiskKeepsOldFile();
    void fullDiskKeepsOldSimCopy();
    void readFailures_data();
    void readFailures();
    void rejectSetsFileAside();
    void simulatorSaveAsks_data();
    void simulatorSaveAsks();
    void clearMenuCacheEmptiesFolderOnly();
};

void TestDescriptionFiles::writesCompactUtf8Whole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GL-100_1.4_3.cached.json"));
    QVERIFY(smallUnit()->files().MenuCacheWrite(path));
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("{\"format\":1,"));
    QVERIFY(bytes.endsWith("}"));
    QVERIFY(!bytes.contains('\n') && !bytes.contains('\r') && !bytes.contains(": "));
    QVERIFY(bytes.contains("Gain \xc3\xa9"));
    QVERIFY(bytes.endsWith(",\"app-version\":\"" + QByteArray(GlintarVersion::kShortVersion) + "\"}"));

    // Read back into a real unit: model texts and the same menus and controls.
    auto back = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*back, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Other"); });
    QVERIFY(back->files().MenuCacheRead(path, false));
    QVERIFY(!back->variant().simulated);
    QCOMPARE(back->identity().name, QStringLiteral("Other"));
    QCOMPARE(back->GLMenus().size(), 1);
    QCOMPARE(back->GLControls()[2]->controlName, QStringLiteral("Gain \u00e9"));
}

// The most a unit describes: 256 controls with 255 value-list items each and 256 menus listing
// as many controls as one menu header carries. Its file reads back whole, within what the reader
// builds of a description.
void TestDescriptionFiles::fullestDescriptionReadsBack()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    QList<qint64> every;
    for (int n = 0; n < 256; ++n) {
        GLControlPtr c = makeControl(n, QStringLiteral("Control with a long name %1").arg(n), 3);
        for (int i = 0; i < 255; ++i)
            c->controlValueList << QStringLiteral("A value-list item of some length %1").arg(i);
        c->controlValueListCount = 255;
        unit->SetGLControl(std::size_t(n), c);
        every << n;
    }
    every = every.mid(0, GLMenu::kMaxEntries);
    for (int m = 0; m < 256; ++m)
        makeMenu(unit, QStringLiteral("Menu %1").arg(m), every);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.cached.json"));
    QVERIFY(unit->files().MenuCacheWrite(path));
    auto back = Glintar::create(GlintarTest::plainContext(), nullptr);
    QVERIFY(back->files().MenuCacheRead(path, false));
    QCOMPARE(back->GLMenus().size(), 256);
    QCOMPARE(back->GLMenus().last()->controlNumbers, every);
    QCOMPARE(back->GLControls()[255]->controlValueList, unit->GLControls()[255]->controlValueList);
}

void TestDescriptionFiles::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.sim.json"));
    QVERIFY(writeAll(path, QByteArray(100000, 'z')));
    QVERIFY(smallUnit()->files().MenuCacheWrite(path));
    const QByteArray bytes = readAll(path);
    QVERIFY(!bytes.contains('z'));
    QVERIFY(nlohmann::json::accept(bytes.toStdString()));
}

void TestDescriptionFiles::failedWriteLeavesTarget()
{
    QTemporaryDir dir;
    // A directory where the file should go: the write fails for any user, root included.
    const QString path = dir.filePath(QStringLiteral("busy.cached.json"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("busy.cached.json")));
    LogCapture log;
    QVERIFY(!smallUnit()->files().MenuCacheWrite(path));
    QVERIFY(log.hasStart(QStringLiteral("_ERR: Could not write description file ") + path));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0); // no stray temp file

    // No file at all writes nothing and opens no dialog.
    ScriptedDialogs dialogs;
    QVERIFY(!smallUnit()->files().MenuCacheWrite(QString()));
    QVERIFY(dialogs.shown.isEmpty());
}

// A disk that fills part-way through the write: false and a logged reason, and the cache (or
// simulator file) from before stays byte for byte, so the next connect still finds it.
void TestDescriptionFiles::fullDiskKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GL-100_1.4_3.cached.json"));
    QVERIFY(smallUnit(QStringLiteral("Old name")).get()->files().MenuCacheWrite(path));
    const QByteArray before = readAll(path);
    const auto unit = smallUnit();
    const int result = FileSizeLimitedChild::run(64, [&] {
        LogCapture log;
        if (unit->files().MenuCacheWrite(path))
            return 1;
        return log.hasStart(QStringLiteral("_ERR: Could not write description file ") + path) ? 0 : 2;
    });
    QCOMPARE(result, 0);
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The JSON copy an older text-form file gets beside it: on a full disk the unit still loads, the
// copy from before stays byte for byte, and the warning names it.
void TestDescriptionFiles::fullDiskKeepsOldSimCopy()
{
    QTemporaryDir dir;
    const QString sim = dir.filePath(QStringLiteral("Demo.sim"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("Demo.sim")), sim));
    const QString copy = dir.filePath(QStringLiteral("Demo.json.sim"));
    const QByteArray before = "{\"format\":1,\"name\":\"the copy from before\"}";
    QVERIFY(writeAll(copy, before));
    const int result = FileSizeLimitedChild::run(32, [&] {
        LogCapture log;
        auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        QString reason;
        if (!unit->files().SimulatorLoad(sim, true, &reason))
            return 1;
        return log.has(QStringLiteral("WARN: Sim file: JSON copy not written: ") + copy) ? 0 : 2;
    });
    QCOMPARE(result, 0);
    QCOMPARE(readAll(copy), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestDescriptionFiles::readFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ownLine"); // the loader's own line, if any
    QTest::newRow("missing file") << "Absent.cached.json" << QString();
    QTest::newRow("truncated") << "Truncated.cached.json" << QString();
    QTest::newRow("format 2") << "Format2.cached.json"
                              << "_ERR: glJSON() Unsupported Format 2";
    QTest::newRow("no control key") << "NoControl.cached.json" << QString();
}

void TestDescriptionFiles::readFailures()
{
    QFETCH(QString, file);
    QFETCH(QString, ownLine);
    // Read from a copy: a failed read may set the file aside, which must not touch the checkout.
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    if (QFile::exists(fixture(file)))
        QVERIFY(QFile::copy(fixture(file), path));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    LogCapture log;
    QVERIFY(!unit->files().MenuCacheRead(path, true));
    QVERIFY2(log.has(QStringLiteral("_ERR: Sim file: ") + QFileInfo(path).absoluteFilePath() +
                     QStringLiteral(" failed to load.")),
             qPrintable(log.lines.join(QLatin1Char('\n'))));
    if (!ownLine.isEmpty())
        QVERIFY(log.has(ownLine));
    // The flag is set once the file could be opened.
    QCOMPARE(unit->variant().simulated, QFile::exists(path));
}

void TestDescriptionFiles::rejectSetsFileAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GL-100_1_3.cached.json"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("NoControl.cached.json")), path));
    QVERIFY(writeAll(path + QStringLiteral(".bad"), "older bad file"));
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    QVERIFY(!unit->files().MenuCacheRead(path, false));
    QCOMPARE(unit->GLMenus().size(), 1); // what loaded before the fault stays...
    unit->files().MenuCacheReject(path);
    QVERIFY(unit->GLMenus().isEmpty()); // ...until the file is set aside
    QVERIFY(
        std::none_of(unit->GLControls().begin(), unit->GLControls().end(), [](auto &c) { return bool(c); }));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readAll(path + QStringLiteral(".bad")),
             readAll(fixture(QStringLiteral("NoControl.cached.json"))));
}

void TestDescriptionFiles::simulatorSaveAsks_data()
{
    QTest::addColumn<QString>("unitName");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("plain") << "Studio A"
                           << "Studio A.sim.json" << false;
    QTest::newRow("cancelled") << "Studio A"
                               << "Studio A.sim.json" << true;
    QTest::newRow("path in name") << "../a/b\\c\x01"
                                  << "_a_b_c_.sim.json" << false;
}

void TestDescriptionFiles::simulatorSaveAsks()
{
    QFETCH(QString, unitName);
    QFETCH(QString, suggested);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const QString path = dir.filePath(QStringLiteral("chosen.sim.json"));
    dialogs.savePath = cancel ? QString() : path;
    QVERIFY(smallUnit(unitName)->files().SimulatorSave());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Save Simulator File"));
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Save Simulator file for ") + unitName);
    QCOMPARE(dialogs.shown[0].suggested, suggested);
    QCOMPARE(dialogs.shown[0].filter, QString());
    QCOMPARE(QFile::exists(path), !cancel);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), cancel ? 0 : 1);
}

void TestDescriptionFiles::clearMenuCacheEmptiesFolderOnly()
{
    QTemporaryDir root;
    QDir top(root.path());
    QVERIFY(top.mkpath(QStringLiteral("Cache/sub")));
    const QString cache = top.filePath(QStringLiteral("Cache"));
    const QString outside = top.filePath(QStringLiteral("keep.txt"));
    QVERIFY(writeAll(outside, "mine"));
    QVERIFY(writeAll(cache + QStringLiteral("/A_1_2.cached.json"), "{}"));
    QVERIFY(writeAll(cache + QStringLiteral("/sub/x"), "x"));
    QVERIFY(QFile::link(outside, cache + QStringLiteral("/link")));
    QVERIFY(MenuCacheFolder::ClearMenuCache(cache));
    QVERIFY(QDir(cache).exists());
    QVERIFY(QDir(cache).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QCOMPARE(readAll(outside), QByteArray("mine"));
    LogCapture log;
    QVERIFY(!MenuCacheFolder::ClearMenuCache(QString()));
    QVERIFY(log.hasStart(QStringLiteral("_ERR: Clear Menu Cache: no cache folder")));
}

QTEST_GUILESS_MAIN(TestDescriptionFiles)
#include "tst_descriptionfiles.moc"
