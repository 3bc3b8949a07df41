// Simulated units: the bundled folder, documents opened with the program, bad files.
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace AppTest;

namespace {
// Tests how an App takes in simulated units: from the SimFiles folder, from documents given to
// OpenDocuments, and from files it must refuse. For each test function or data row, init builds a
// new Fixture with an empty SimFiles folder and opens an App on its environment. The test then
// writes files, runs a loading call and reads the outcome from the App's unit list and from what
// the fixture recorded: messages, log lines and main window rows. The last test copies the units
// found under kBundled, a path set at build time, into the same folder.
const QString kBundled = QStringLiteral(GLINTAR_TEST_SIMFILES);

// A JSON-form unit of one menu with one slider.
QByteArray tinyJsonUnit(const QByteArray &name)
{
    // The name goes into the JSON text as it is, so it must hold no quotes, backslashes or control
    // characters. The menu's controlNumber entry 0 refers to the single control, numbered 0, whose
    // value 5 lies within its range of 0 to 10.
    return "{\"format\":1,\"modelNumber\":\"GL 9\",\"modelName\":\"Tiny\",\"name\":\"" + name +
           "\",\"swVersion\":\"1\",\"hwVersion\":\"1\",\"serialNumber\":\"1\","
           "\"menu\":[{\"name\":\"Main\",\"controlNumber\":[0]}],"
           "\"control\":[{\"decimalPlaces\":0,\"enabled\":true,\"modifiable\":true,\"name\":\"Level\","
           "\"number\":0,\"pui\":0,\"string\":\"\",\"tui\":0,\"type\":0,\"unitName\":\"\","
           "\"valueCurrent\":5,\"valueDefault\":0,\"valueList\":[],\"valueMax\":10,\"valueMin\":0}]}\n";
}

// A failed QVERIFY returns from this helper alone: the calling test is marked as failed but runs
// on.
void writeFile(const QString &path, const QByteArray &content)
{
    // The QFile closes when it leaves scope, which flushes the content, so a load right after this
    // call reads the whole file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestAppSimulated : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> mFx;
    std::unique_ptr<App> mApp;
    QString mSimFolder;

    // Names in the order of the App's list, duplicates kept, so comparing them also checks load
    // order and count.
    QStringList unitNames() const
    {
        QStringList names;
        for (const auto &unit : mApp->connectedGlintars())
            names << unit->identity().name;
        return names;
    }

private slots:
    void init()
    {
        mFx = std::make_unique<Fixture>();
        mSimFolder = mFx->path(QStringLiteral("Glintar Control Resources/SimFiles"));
        // The folder exists but is empty when the App opens, so a unit seen later comes from what
        // the test itself did.
        QDir().mkpath(mSimFolder);
        mApp = std::make_unique<App>(mFx->environment());
        // If opening fails here, Qt Test does not run the test function.
        QVERIFY(mApp->Event_Open());
    }
    // The reverse of init: the App goes before the fixture whose environment it was built from.
    void cleanup()
    {
        mApp.reset();
        mFx.reset();
    }

    // The last suffix decides, in either case of letters: a.SIM and b.json.sim load, while
    // c.sim.json, notes.txt and the dot file do not. The expected list follows the file names, a
    // before b, not the unit names.
    void folderTakesVisibleSimFilesByNameOnly()
    {
        writeFile(mSimFolder + QStringLiteral("/a.SIM"), tinyJsonUnit("upper"));
        writeFile(mSimFolder + QStringLiteral("/b.json.sim"), tinyJsonUnit("copy"));
        writeFile(mSimFolder + QStringLiteral("/c.sim.json"), tinyJsonUnit("saved"));
        writeFile(mSimFolder + QStringLiteral("/.hidden.sim"), tinyJsonUnit("hidden"));
        writeFile(mSimFolder + QStringLiteral("/notes.txt"), "not a unit");
        mApp->LoadBundledSimGlintars();
        QCOMPARE(unitNames(), (QStringList{QStringLiteral("upper"), QStringLiteral("copy")}));
        for (const auto &unit : mApp->connectedGlintars()) {
            QVERIFY(unit->variant().simulated);
            QVERIFY(!unit->stateMachine().connection().commEnabled); // the tick never steps a simulated unit
            QVERIFY(!unit->link().myHID());
        }
        // Files passed over for their name raise no message, unlike a .sim file that cannot be
        // read as a unit.
        QVERIFY(mFx->ask->messages.isEmpty());
    }

    // A load adds to the list and does not look for units already taken from the same file: one
    // file loaded twice gives two units of the same name, told apart by id, and two rows in the
    // main window.
    void loadingTwiceGivesTwoUnitsPerFile()
    {
        writeFile(mSimFolder + QStringLiteral("/a.sim"), tinyJsonUnit("one"));
        QVERIFY(mApp->_LoadSimulated_Action() == false);
        QVERIFY(mApp->_LoadSimulated_Action() == false);
        QCOMPARE(unitNames(), (QStringList{QStringLiteral("one"), QStringLiteral("one")}));
        QVERIFY(mApp->connectedGlintars()[0]->id() != mApp->connectedGlintars()[1]->id());
        QCOMPARE(mFx->mainWindow->rows.size(), 2);
    }

    void badFileIsReportedAndTheOthersLoad_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("broken JSON") << QByteArray("{\"format\":1,\"menu\":[");
        QTest::newRow("unsupported format") << QByteArray("{\"format\":2}\n");
        QTest::newRow("menus not an array") << QByteArray(
            "{\"format\":1,\"modelNumber\":\"a\",\"modelName\":\"b\",\"name\":\"c\",\"swVersion\":\"d\","
            "\"menu\":7,\"control\":[]}\n");
        // Not the older text form either: it has no signature, only its layout.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one word") << QByteArray("hello\n");
        // The trailing line breaks spread the bytes over several lines, so this row, like the
        // prose below, is not merely a file with too few lines.
        QTest::newRow("binary") << QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010") +
                                       QByteArray(8, '\n');
        QTest::newRow("prose") << QByteArray(
            "Dear user,\n\nthese are\nsome notes\nabout\nthe\nunits\nand more\n");
    }
    // The number in front of each file name puts the bad file between two good ones, so finding
    // "last" in the list proves that loading went on after the failure.
    void badFileIsReportedAndTheOthersLoad()
    {
        QFETCH(QByteArray, bad);
        writeFile(mSimFolder + QStringLiteral("/1 good.sim"), tinyJsonUnit("first"));
        writeFile(mSimFolder + QStringLiteral("/2 bad.sim"), bad);
        writeFile(mSimFolder + QStringLiteral("/3 good.sim"), tinyJsonUnit("last"));
        mApp->LoadBundledSimGlintars();
        QCOMPARE(unitNames(), (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
        QCOMPARE(mFx->ask->messages.size(), 1);
        QVERIFY(mFx->ask->messages.front().contains(QStringLiteral("2 bad.sim")));
        // Both good files have "good" in their name, so this shows that the single message names
        // only the file that failed.
        QVERIFY(!mFx->ask->messages.front().contains(QStringLiteral("good")));
        // Only the last matching line is checked for its wording; earlier ones may precede it.
        const QStringList errors = mFx->logLines(QStringLiteral("failed to load"));
        QVERIFY(!errors.isEmpty());
        QVERIFY(errors.last().startsWith(QStringLiteral("_ERR: Sim file: ")));
        QVERIFY(errors.last().contains(QStringLiteral("2 bad.sim")));
        // Nothing is written beside a bad file, so it cannot turn into a unit on the next start.
        QCOMPARE(QDir(mSimFolder).entryList(QDir::Files).size(), 3);
    }

    void missingSimFilesFolderIsReported()
    {
        // init created the folder, so it has to be removed again to reach this case.
        QVERIFY(QDir(mSimFolder).removeRecursively());
        mApp->LoadBundledSimGlintars();
        QCOMPARE(mFx->ask->messages,
                 QStringList{QStringLiteral(
                     "Error loading simulated Glintars, ''SimFiles'' folder does not exist.")});
        QVERIFY(mApp->connectedGlintars().empty());
    }

    // The suffix test ignores case here too, as Doc.Sim loads. The .glc document gives neither a
    // unit nor a message: the one message is about Broken.sim.
    void documentsOpenedWithTheProgram()
    {
        const QString sim = mFx->path(QStringLiteral("Doc.Sim"));
        const QString settings = mFx->path(QStringLiteral("Doc.glc"));
        const QString broken = mFx->path(QStringLiteral("Broken.sim"));
        writeFile(sim, tinyJsonUnit("document"));
        writeFile(settings, "Saved by Glintar Control\n");
        writeFile(broken, "{ nope");
        // Taken after init, because opening the App may already have updated the list. Three
        // documents then add exactly one update, so the list is refreshed once per call and not
        // once per document.
        const int updates = mFx->mainWindow->listUpdates;
        mApp->OpenDocuments({sim, settings, broken});
        QCOMPARE(unitNames(), QStringList{QStringLiteral("document")});
        QCOMPARE(mFx->mainWindow->listUpdates, updates + 1);
        QCOMPARE(mFx->ask->messages.size(), 1);
        QVERIFY(mFx->ask->messages.front().contains(QStringLiteral("Broken.sim")));
    }

    // The units that come with the program: all load, and together they show every widget kind.
    void bundledUnitsLoadAndCoverEveryPresentation()
    {
        const QStringList names = bundledNames();
        QVERIFY(names.size() >= 3);
        // QFile::copy does not overwrite and returns false when the target exists, so a name
        // listed twice would fail here.
        for (const QString &name : names)
            QVERIFY(QFile::copy(kBundled + QLatin1Char('/') + name, mSimFolder + QLatin1Char('/') + name));
        mApp->LoadBundledSimGlintars();
        QVERIFY2(mFx->ask->messages.isEmpty(), qPrintable(mFx->ask->messages.join(QLatin1Char('\n'))));
        QCOMPARE(mApp->connectedGlintars().size(), static_cast<std::size_t>(names.size()));

        QSet<int> codes;
        int menus = 0;
        int valueLists = 0;
        int texts = 0;
        bool textForm = false;
        for (const auto &unit : mApp->connectedGlintars()) {
            menus += static_cast<int>(unit->GLMenus().size());
            // A text-form unit reports "Simulated" as its serial number, a JSON-form one "N/A".
            textForm = textForm || unit->identity().serialNumber == QStringLiteral("Simulated");
            for (const auto &menu : unit->GLMenus()) {
                for (qint64 entry : menu->controlNumbers) {
                    // Entries from 252 up are not looked up as controls. Those below index
                    // GLControls directly, and the slot they point to must not be null.
                    if (entry >= 252)
                        continue;
                    const auto &control = unit->GLControls()[static_cast<std::size_t>(entry)];
                    QVERIFY2(control, qPrintable(unit->identity().name +
                                                 QStringLiteral(": no control %1").arg(entry)));
                    // Counted per menu entry: a control listed in two menus adds two to valueLists
                    // or texts, but its code is in the set once.
                    codes.insert(control->controlPUI);
                    valueLists += control->controlValueList.isEmpty() ? 0 : 1;
                    texts += control->controlString.isEmpty() ? 0 : 1;
                }
            }
        }
        // Every code of the builder's table but the read-only text box (1): the two status
        // readings that used it are numbers with no value list, which only a number display shows.
        const QSet<int> builderCodes{0, 2, 3, 4, 6, 9, 10, 12, 14, 17, 19, 21, 22, 23, 24, 25, 27};
        // The intersection equals builderCodes only if each of its codes was seen. Further codes
        // among the units do not fail the test.
        QCOMPARE(codes & builderCodes, builderCodes);
        QVERIFY(menus >= 6);
        QVERIFY(valueLists >= 4);
        QVERIFY(texts >= 3);
        // All ship in the JSON form: loading them writes no copy into the resources folder, which
        // would list every such unit twice from the next load on.
        QVERIFY(!textForm);
        // Order counts in this comparison: entryList sorts by name unless told otherwise, so names
        // must come in that order as well.
        QCOMPARE(QDir(mSimFolder).entryList(QDir::Files), names);
    }
};

// Runs on a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestAppSimulated)
#include "tst_app_simulated.moc"
