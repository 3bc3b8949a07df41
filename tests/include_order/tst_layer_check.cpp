// The layer check's parts on small fixtures: the rules (every reason a read is refused, nested
// folders and generated files), the two dependency formats, the compile command's rewrite, and
// the check of a built tree on a fixture build: its failures, the headers it reads alone (all of
// them once a header has a conditional directive) and a header left to its own source's compile.

#include "CompileDatabase.h"
#include "DepsText.h"
#include "FilePlaces.h"
#include "LayerCheck.h"
#include "LayerRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shape of the real layers, smaller.
const QString layersText = QStringLiteral("# lowest first\n"
                                          "layer platform/window\n"
                                          "layer platform/hid platform/files\n"
                                          "layer core\n"
                                          "layer ipc\n"
                                          "layer device\n"
                                          "layer core/gui\n"
                                          "layer widgets/value widgets/audio\n"
                                          "layer app\n"
                                          "layer companion_link update\n"
                                          "layer update/window\n"
                                          "framewick platform core ipc\n");

// Both roots are plain text that the deps log and the expected failures spell out again as
// "/nowhere/...", so a change here must be carried into those literals.
const QString src = QStringLiteral("/nowhere/src");
const QString build = QStringLiteral("/nowhere/build");

// Parses the fixture's layers afresh and returns them by value. It stops the program with qFatal
// because it also runs while a FixtureBuild is being constructed, where a failed QVERIFY could not
// end the test.
LayerRules rules()
{
    QString error;
    const auto parsed = LayerRules::parse(layersText, &error);
    if (!parsed)
        qFatal("the fixture's layers do not parse: %s", qPrintable(error));
    return *parsed;
}

// One compile_commands.json entry. The file fills both "file" and the last word of the command,
// and the object is found through -o since there is no "output" key. The texts go in unescaped, so
// a quote or a backslash in a path would break the JSON and a blank would split the command.
QString entryJson(const QString &file, const QString &object)
{
    return QStringLiteral("{\"directory\": \"%1\", \"file\": \"%2\", \"command\": \"/usr/bin/clang++ -I%3 -o "
                          "%4 -c %2\"}")
        .arg(build, file, src, object);
}

// Where a header's generated source lies: "src/core", "glintar_core" and "core/Lent.h" give
// /nowhere/build/src/core/CMakeFiles/glintar_core.hcheck/core/Lent.h.hcheck.cpp. The compile entry
// and the header list both take the path from here, so the two agree on it.
QString hcheck(const QString &folder, const QString &library, const QString &header)
{
    return QStringLiteral("%1/%2/CMakeFiles/%3.hcheck/%4.hcheck.cpp").arg(build, folder, library, header);
}

// A fixture build: core/A.cpp, core/B.cpp, app/App.cpp and a test's file outside src/ compiled,
// and five headers listed.
// core/A.h is left to its own source when <ownSource>; <withHcheck> compiles core/Lent.h's
// generated source, as a build that compiles every header on its own does.
class FixtureBuild {
public:
    // The lambda holds this object's address, so a fixture must stay where it was made and not be
    // copied or moved. It is called later, from checkBuilt, and reads answers and failing as the
    // test has filled them by then.
    explicit FixtureBuild(bool ownSource = false, bool withHcheck = false)
        : listing(makeListing(ownSource, withHcheck)), places(listing.rules, src, build),
          check(listing, src, places, [this](const QList<Preprocessor::Job> &jobs) { return answer(jobs); })
    {
    }

    // What the preprocessor prints for a header's generated source, by the header (make's form);
    // a header without an answer reads only itself.
    QHash<QString, QByteArray> answers;
    // A header named here still gets its dependency text, but its result says the run failed.
    QHash<QString, QString> failing; // header → its error output
    QStringList asked;               // the files of src/ the preprocessor was run on

    // Declared before places and check because members are built in this order and both are made
    // from it. The check sees later edits of the listing, which ownSourceInAUnityBatch uses.
    BuildListing listing;
    FilePlaces places;
    LayerCheck check;

private:
    // Stands in for the preprocessor: gives one result for each job, in the jobs' order, and notes
    // the header's name so that a test can tell which headers were read alone.
    QList<Preprocessor::Result> answer(const QList<Preprocessor::Job> &jobs)
    {
        QList<Preprocessor::Result> results;
        for (const Preprocessor::Job &job : jobs) {
            asked.append(job.name);
            const QByteArray own = (src + QLatin1Char('/') + job.name).toUtf8();
            // Without a prepared answer the header reads just its generated source and itself. For
            // core/Lent.h the text is "x.o: ", the generated source, a blank,
            // /nowhere/src/core/Lent.h and a line end. The source is the command's last argument
            // because preprocessCommand puts it there.
            const QByteArray deps =
                answers.value(job.name, "x.o: " + job.command.last().toUtf8() + ' ' + own + '\n');
            // The fields are whether the run succeeded, the dependency text, and the error output,
            // which is empty for a header that did not fail.
            results.append({!failing.contains(job.name), deps, failing.value(job.name)});
        }
        return results;
    }

    // Static because it runs in the constructor's initializer list, before the listing it returns
    // has been stored. It writes the two inputs as text and passes them through the real readers,
    // so the fixture also depends on their formats.
    static BuildListing makeListing(bool ownSource, bool withHcheck)
    {
        // The last entry lies outside src/ and its object is under tests/. It must not count among
        // the objects of src/, which is why builtTreePasses speaks of 3 objects and not 4.
        QStringList entries = {entryJson(src + QStringLiteral("/core/A.cpp"),
                                         QStringLiteral("src/core/CMakeFiles/glintar_core.dir/A.cpp.o")),
                               entryJson(src + QStringLiteral("/core/B.cpp"),
                                         QStringLiteral("src/core/CMakeFiles/glintar_core.dir/B.cpp.o")),
                               entryJson(src + QStringLiteral("/app/App.cpp"),
                                         QStringLiteral("src/app/CMakeFiles/glintar_app.dir/App.cpp.o")),
                               entryJson(src + QStringLiteral("/../tests/T.cpp"),
                                         QStringLiteral("tests/CMakeFiles/t.dir/T.cpp.o"))};
        // The source path is the one the header list gives for core/Lent.h, so the check can tell
        // that this header was compiled on its own. A test that turns this on must also add the
        // object to its deps log.
        if (withHcheck)
            entries.append(
                entryJson(hcheck(QStringLiteral("src/core"), QStringLiteral("glintar_core"),
                                 QStringLiteral("core/Lent.h")),
                          QStringLiteral("src/core/CMakeFiles/glintar_core.dir/Lent.h.hcheck.cpp.o")));
        // One line for each header, with five fields parted by "|": the header, its build folder,
        // its library, its generated source and its own source. An empty last field means that the
        // header is not left to its own source's compile.
        QString headers;
        for (const QString &header :
             {QStringLiteral("core/A.h"), QStringLiteral("core/B.h"), QStringLiteral("core/Lent.h")}) {
            // Only core/A.h can get an own source, and only when the test asks for it. The other
            // headers keep the empty field.
            const QString own =
                header == QLatin1String("core/A.h") && ownSource ? QStringLiteral("core/A.cpp") : QString();
            headers +=
                QStringLiteral("%1|src/core|glintar_core|%2|%3\n")
                    .arg(header, hcheck(QStringLiteral("src/core"), QStringLiteral("glintar_core"), header),
                         own);
        }
        // These two headers come after the three of core, and that order shows again in the order
        // in which headers are read alone.
        for (const QString &header : {QStringLiteral("app/App.h"), QStringLiteral("app/AppHost.h")})
            headers +=
                QStringLiteral("%1|src/app|glintar_app|%2|\n")
                    .arg(header, hcheck(QStringLiteral("src/app"), QStringLiteral("glintar_app"), header));
        QString error;
        auto database = CompileDatabase::read(
            QStringLiteral("[%1]").arg(entries.join(QLatin1Char(','))).toUtf8(), &error);
        auto listed = HeaderList::read(headers, &error);
        // Both results are checked before either is dereferenced below. A fixture that does not
        // read ends the run, since no test could say anything useful with it.
        if (!database || !listed)
            qFatal("the fixture build does not read: %s", qPrintable(error));
        return {build, rules(), std::move(*database), std::move(*listed)};
    }
};

// Object paths relative to the build folder, spelled as in the compile entries of makeListing. The
// deps log is matched to the database by this text, so a difference in one letter would make an
// object count as not read.
const QString objectA = QStringLiteral("src/core/CMakeFiles/glintar_core.dir/A.cpp.o");
const QString objectB = QStringLiteral("src/core/CMakeFiles/glintar_core.dir/B.cpp.o");
const QString objectApp = QStringLiteral("src/app/CMakeFiles/glintar_app.dir/App.cpp.o");

// ninja's deps log of the fixture build: each object reads its source, its own header and Qt, or
// what <reads> gives for it (object → files).
QByteArray depsLog(const QHash<QString, QStringList> &reads = {})
{
    // Each object has its source first and its own header next. That order matters for the headers
    // left to their own source, whose object must read them right after the source.
    const QList<QPair<QString, QStringList>> objects = {
        {objectA, {QStringLiteral("/nowhere/src/core/A.cpp"), QStringLiteral("/nowhere/src/core/A.h")}},
        {objectB, {QStringLiteral("/nowhere/src/core/B.cpp"), QStringLiteral("/nowhere/src/core/B.h")}},
        {objectApp, {QStringLiteral("/nowhere/src/app/App.cpp"), QStringLiteral("/nowhere/src/app/App.h")}}};
    QByteArray text;
    for (const auto &[object, own] : objects) {
        // The count stays 3 whatever the list holds. The case "nothing after its source" writes
        // one file under it and is still read, so the files are told by their lines and not by
        // this number.
        text += object.toUtf8() + ": #deps 3, deps mtime 1797533369765806172 (VALID)\n";
        // A list from <reads> replaces the whole default, the Qt header included. A test that
        // still wants the object's own header must name it again.
        const QStringList all = reads.contains(object)
                                    ? reads.value(object)
                                    : own + QStringList{QStringLiteral("/usr/include/qt6/QtCore/qstring.h")};
        // The indent is what marks a line as a file of the object above it.
        for (const QString &read : all)
            text += "    " + read.toUtf8() + '\n';
        text += '\n';
    }
    return text;
}

// The headers found in src/, as the caller of checkBuilt would pass them. They must be among the
// five that makeListing lists, since one more, such as core/New.h, is reported as a header the
// build does not list.
const QStringList fixtureHeaders = {QStringLiteral("app/App.h"), QStringLiteral("app/AppHost.h"),
                                    QStringLiteral("core/A.h"), QStringLiteral("core/B.h"),
                                    QStringLiteral("core/Lent.h")};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row. The tests that check a built tree make a new FixtureBuild each time, so the headers
// asked for and the edits of one case do not reach the next.
class TestLayerCheck : public QObject {
    Q_OBJECT
private slots:
    // Each row is an object, a file it read and the expected refusal, where an empty reason means
    // the read is allowed. The layers come from layersText, so moving a folder there changes which
    // rows should be refused.
    void rules_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("why");
        // A unity batch has no single source to go by, so its layer must come from the folder its
        // target is built in, here src/core.
        const QString core = QStringLiteral("src/core/CMakeFiles/glintar_core.dir/Unity/unity_0_cxx.cxx.o");
        const QString gui = QStringLiteral("src/core/gui/CMakeFiles/glintar_core_gui.dir/WindowMenu.cpp.o");
        const QString value =
            QStringLiteral("src/widgets/value/CMakeFiles/glintar_widgets_value.dir/Slider.cpp.o");
        const QString update = QStringLiteral("src/update/CMakeFiles/glintar_update.dir/UpdaterEngine.cpp.o");
        const QString updateWindow =
            QStringLiteral("src/update/window/CMakeFiles/glintar_update_window.dir/UpdateWindow.cpp.o");
        const QString device =
            QStringLiteral("src/device/CMakeFiles/glintar_device.dir/model/GLControl.cpp.o");
        // This target is built in src/ itself and belongs to no layer folder. It stands for the
        // executables' own files.
        const QString program = QStringLiteral("src/CMakeFiles/glintar-control.dir/main_glintar.cpp.o");
        const QString framewick = QStringLiteral("src/framewick/CMakeFiles/framewick.dir/http/Oculet.cpp.o");
        const QString against = QStringLiteral("reaches against the link order");
        const QString ownLayer = QStringLiteral("reaches a folder of its own layer");
        const QString outside = QStringLiteral("reaches outside what Framewick may use");
        const QString into = QStringLiteral("reaches into Framewick");
        const QString noLayer = QStringLiteral("lies in no folder of the layers");
        // A row without a reason expects the read to be allowed.
        auto row = [](const char *name, const QString &object, const QString &read, const QString &why = {}) {
            QTest::newRow(name) << object << read << why;
        };
        row("own folder", core, QStringLiteral("/nowhere/src/core/WholeFile.h"));
        row("a lower layer", core, QStringLiteral("/nowhere/src/platform/files/ReplaceWhole.h"));
        // A relative read starts at the build folder: /nowhere/build and
        // ../src/platform/hid/HidBackend.h give /nowhere/src/platform/hid/HidBackend.h, which is
        // below core.
        row("a relative path, the build folder's", core, QStringLiteral("../src/platform/hid/HidBackend.h"));
        row("a higher layer", core, QStringLiteral("/nowhere/src/app/App.h"), against);
        // Both folders stand on one "layer" line, and folders that share a line may not read each
        // other.
        row("a folder of its own layer", value, QStringLiteral("/nowhere/src/widgets/audio/Level.h"),
            ownLayer);
        // The row above has the first folder of a line reading the second, this one the second
        // reading the first. The order within a line gives no right either way.
        row("its own layer, the other way", update, QStringLiteral("/nowhere/src/companion_link/Oculet.h"),
            ownLayer);
        // The layers name platform/window, platform/hid and platform/files but not platform
        // itself, so a file lying directly in it belongs to no layer.
        row("a folder no layer names", core, QStringLiteral("/nowhere/src/platform/Stray.h"), noLayer);
        row("the executables' own files", device, QStringLiteral("/nowhere/src/GlintarControl.h"),
            QStringLiteral("reaches the executables' own files"));
        // The program's own files sit above the layers, so even update/window, the last line, is
        // open to them.
        row("the program's own file reads the top layer", program,
            QStringLiteral("/nowhere/src/update/window/UpdateWindow.h"));
        // Standing above the layers does not open Framewick: the program's own file is refused
        // with the same reason as a layer in the next row.
        row("the program's own file reads Framewick", program,
            QStringLiteral("/nowhere/src/framewick/Framewick.h"), into);
        row("a layer reads Framewick", core, QStringLiteral("/nowhere/src/framewick/Framewick.h"), into);
        // The "framewick" line names platform, core and ipc. Device is not among them, so its
        // place in the layer order does not matter here.
        row("Framewick reads the device link", framewick, QStringLiteral("/nowhere/src/device/GLFrame.h"),
            outside);
        row("Framewick reads the program's own files", framewick,
            QStringLiteral("/nowhere/src/GlintarControl.h"), outside);
        row("Framewick reads a folder it reaches", framewick,
            QStringLiteral("/nowhere/src/platform/hid/HidBackend.h"));
        // Framewick's folders are named by their top folder, so "core" covers core/gui too. Core
        // itself is refused the same header three rows below, because core/gui is a higher layer
        // of its own.
        row("Framewick reads what lies in core", framewick,
            QStringLiteral("/nowhere/src/core/gui/PlainText.h"));
        row("Framewick reads its own folder", framewick, QStringLiteral("/nowhere/src/framewick/ipc/Peer.h"));
        row("core reaches core/gui", core, QStringLiteral("/nowhere/src/core/gui/PlainText.h"), against);
        // Device stands before core/gui in the layers although the name core/gui begins with a
        // lower folder. The full folder decides, and the row "core/gui reads device" shows the
        // allowed direction.
        row("device reaches core/gui", device, QStringLiteral("/nowhere/src/core/gui/WindowMenu.h"), against);
        row("core/gui reads core", gui, QStringLiteral("/nowhere/src/core/WholeFile.h"));
        row("core/gui reads device", gui, QStringLiteral("/nowhere/src/device/model/GLControl.h"));
        // update/window has its own line after update, so a folder inside another can be the
        // higher layer of the two.
        row("update reaches update/window", update,
            QStringLiteral("/nowhere/src/update/window/UpdateWindow.h"), against);
        row("update/window reads update", updateWindow,
            QStringLiteral("/nowhere/src/update/UpdaterEngine.h"));
        // device/model has no line of its own, so the file counts for the nearest named folder
        // above it, device, and may read what lies there.
        row("device/model lies in device", device, QStringLiteral("/nowhere/src/device/Glintar.h"));
        // Generated files below build/src/ are placed like the folder they are built for:
        // build/src/app/ counts as app, which is above core.
        row("moc output of app, read by core", core,
            QStringLiteral("/nowhere/build/src/app/glintar_app_autogen/include/moc_App.cpp"), against);
        // The folder ahead of CMakeFiles/ gives the layer, here core/gui. What follows repeats the
        // header's path and must not confuse the placement.
        row("a generated source in CMakeFiles/ of core/gui, read by device", device,
            QStringLiteral("/nowhere/build/src/core/gui/CMakeFiles/glintar_core_gui.hcheck/core/gui/"
                           "PlainText.h.hcheck.cpp"),
            against);
        row("a generated header of app below its folder, read by core", core,
            QStringLiteral("/nowhere/build/src/app/generated/AppBridge.h"), against);
        row("core's own unity batch", core,
            QStringLiteral("/nowhere/build/src/core/CMakeFiles/glintar_core.dir/Unity/unity_0_cxx.cxx"));
        row("Qt", core, QStringLiteral("/usr/include/x86_64-linux-gnu/qt6/QtWidgets/QWidget"));
        // build/generated is not below build/src, so it mirrors no folder of the layers and any
        // object may read it.
        row("the build's configured headers", core,
            QStringLiteral("/nowhere/build/generated/GlintarVersion.h"));
        // The file read is one that a layer is refused, so this row passes only because an object
        // under tests/ gets no layer at all.
        row("an object outside src/ is not held", QStringLiteral("tests/CMakeFiles/t.dir/T.cpp.o"),
            QStringLiteral("/nowhere/src/framewick/Framewick.h"));
        // This path has no CMakeFiles/ folder to cut at. The layer still has to come out as core,
        // or the read of app/App.h would slip through.
        row("an object of core's moc output, by its target",
            QStringLiteral("src/core/glintar_core_autogen/mocs_compilation.cpp.o"),
            QStringLiteral("/nowhere/src/app/App.h"), against);
        // The first CMakeFiles/ must be the one that counts: what stands before it is src/core.
        // Ipc comes after core in the layers, hence the refusal.
        row("an object of a generated source lies in CMakeFiles/ twice",
            QStringLiteral("src/core/CMakeFiles/glintar_core.dir/CMakeFiles/glintar_core.hcheck/core/"
                           "Lent.h.hcheck.cpp.o"),
            QStringLiteral("/nowhere/src/ipc/Frame.h"), against);
    }
    void rules()
    {
        QFETCH(QString, object);
        QFETCH(QString, read);
        QFETCH(QString, why);
        // Within the class the plain name means this slot, so the leading "::" is needed to reach
        // the function that parses the layers.
        const LayerRules layers = ::rules();
        FilePlaces places(layers, src, build);
        const QString from = places.objectLayer(object);
        const Place &to = places.place(read);
        // The rules are asked only when the object has a layer and the file is one to check. In
        // the other cases, a test's object or a Qt header, the empty text stands for "allowed".
        const QString refused =
            from.isEmpty() || !to.checked ? QString() : layers.refusal(from, to.layer, to.top);
        QCOMPARE(refused, why);
    }

    // A file is placed by the file it resolves to: a symbolic link to a folder or to a header of
    // a folder above is that folder's.
    void placedByTheFileItResolvesTo()
    {
        // Links can be followed only on a real disk, so this test builds a small tree and does not
        // use the /nowhere paths.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString tree = root.path();
        // The build folder is needed as well, because the first read below is relative to it.
        QVERIFY(QDir(tree).mkpath(QStringLiteral("src/app")) &&
                QDir(tree).mkpath(QStringLiteral("src/core")) && QDir(tree).mkpath(QStringLiteral("build")));
        QFile header(tree + QStringLiteral("/src/app/App.h"));
        QVERIFY(header.open(QIODevice::WriteOnly));
        header.close();
        // A relative link target counts from the folder the link lies in: src/core/up with
        // "../app" leads to src/app.
        QVERIFY(QFile::link(QStringLiteral("../app"), tree + QStringLiteral("/src/core/up")));
        QVERIFY(QFile::link(QStringLiteral("../app/App.h"), tree + QStringLiteral("/src/core/AppAlias.h")));
        const LayerRules layers = ::rules();
        FilePlaces places(layers, tree + QStringLiteral("/src"), tree + QStringLiteral("/build"));
        // The first read goes through the linked folder by a relative path, the second through the
        // linked header by an absolute one. Taken as spelled, both would lie in core, and an
        // object of core could read app/App.h without being refused.
        for (const QString &read :
             {QStringLiteral("../src/core/up/App.h"), tree + QStringLiteral("/src/core/AppAlias.h")}) {
            const Place &place = places.place(read);
            QCOMPARE(place.layer, QStringLiteral("app"));
            QCOMPARE(place.shown, QStringLiteral("app/App.h"));
        }
    }

    // Each text breaks one rule and keeps to the others: there is at least one layer, there is a
    // "framewick" line, each line starts with a known word, and a layer names at least one folder.
    void layersThatDoNotParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no layer") << QStringLiteral("framewick platform core ipc\n");
        QTest::newRow("no framewick line") << QStringLiteral("layer core\n");
        QTest::newRow("an unknown line") << QStringLiteral("layer core\nlayers app\nframewick core\n");
        QTest::newRow("an empty layer") << QStringLiteral("layer\nframewick core\n");
    }
    void layersThatDoNotParse()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!LayerRules::parse(text, &error));
        // A refusal without a message would leave the caller with nothing to show, so the text is
        // part of what is tested.
        QVERIFY(!error.isEmpty());
    }

    void ninjaDeps()
    {
        // Three records with one difference each: a path with a blank, an object without deps, and
        // a stale record indented by a tab. No empty line parts the last two, so a new record must
        // also be seen by its unindented line.
        const QByteArray text =
            "src/core/CMakeFiles/glintar_core.dir/A.cpp.o: #deps 2, deps mtime 17 (VALID)\n"
            "    /nowhere/src/core/A.cpp\n"
            "    /nowhere/src/core/My Folder/A.h\n"
            "\n"
            "src/app/CMakeFiles/glintar_app.dir/App.cpp.o: deps not found\n"
            "src/core/CMakeFiles/glintar_core.dir/B.cpp.o: #deps 1, deps mtime 12 (STALE)\n"
            "\tsrc/core/B.h\n";
        const DepsText::NinjaDeps deps = DepsText::readNinja(text);
        // An object without deps goes to its own list and not among the objects with an empty one,
        // so B is the second object below although it is the third record.
        QCOMPARE(deps.unbuilt, QStringList{objectApp});
        QCOMPARE(deps.objects.size(), 2);
        QCOMPARE(deps.objects[0].object, objectA);
        QCOMPARE(deps.objects[0].reads, (QStringList{QStringLiteral("/nowhere/src/core/A.cpp"),
                                                     QStringLiteral("/nowhere/src/core/My Folder/A.h")}));
        // The stale record is read like a valid one, and its relative path stays as written.
        // Resolving it is left to the placement of files.
        QCOMPARE(deps.objects[1].object, objectB);
        QCOMPARE(deps.objects[1].reads, QStringList{QStringLiteral("src/core/B.h")});
    }

    void makeDeps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one line") << QByteArray("A.o: /s/core/A.cpp /s/core/A.h\n")
                                  << QStringList{QStringLiteral("/s/core/A.cpp"),
                                                 QStringLiteral("/s/core/A.h")};
        // A backslash at the line end joins the next line to this one, and the indent after it
        // counts as a blank between files.
        QTest::newRow("spliced lines")
            << QByteArray("A.o: /s/core/A.cpp \\\n  /s/core/A.h \\\n  /s/core/B.h\n")
            << QStringList{QStringLiteral("/s/core/A.cpp"), QStringLiteral("/s/core/A.h"),
                           QStringLiteral("/s/core/B.h")};
        // In make's form a backslash keeps a blank or a "#" in the name and "$$" stands for one
        // "$", so /s/\#x/$$y.h becomes /s/#x/$y.h.
        QTest::newRow("escaped space, # and $")
            << QByteArray("A.o: /s/My\\ Folder/A.cpp /s/\\#x/$$y.h\n")
            << QStringList{QStringLiteral("/s/My Folder/A.cpp"), QStringLiteral("/s/#x/$y.h")};
        // The splice must also work before a Windows line end, and no empty file may come out of
        // it or of the last line end.
        QTest::newRow("a splice right after the target")
            << QByteArray("A.o: \\\r\n /s/A.cpp\r\n") << QStringList{QStringLiteral("/s/A.cpp")};
        // With -MG the preprocessor names a missing header as the source spelled it. The reader
        // must keep such names, because checkBuilt reports them as not resolved.
        QTest::newRow("a header that did not resolve, as spelled")
            << QByteArray("A.o: /s/A.cpp src/app/App.h QWidget\n")
            << QStringList{QStringLiteral("/s/A.cpp"), QStringLiteral("src/app/App.h"),
                           QStringLiteral("QWidget")};
    }
    void makeDeps()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, files);
        QCOMPARE(DepsText::readMake(text), files);
    }

    void splitCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        // A run of blanks and tabs parts two arguments once, and those at either end add no empty
        // argument.
        QTest::newRow("blanks") << QStringLiteral("  clang++ \t-c  a.cpp ")
                                << QStringList{QStringLiteral("clang++"), QStringLiteral("-c"),
                                               QStringLiteral("a.cpp")};
        QTest::newRow("escaped quotes in a definition")
            << QStringLiteral("clang++ -DHOST=\\\"reports.example\\\" -DX=\"a \\\"b\\\" \\\\c\"")
            << QStringList{QStringLiteral("clang++"), QStringLiteral("-DHOST=\"reports.example\""),
                           QStringLiteral("-DX=a \"b\" \\c")};
        // Between single quotes a backslash is an ordinary character. An empty pair of quotes is
        // an argument of its own, so the list has three entries and the last is empty.
        QTest::newRow("single quotes as written")
            << QStringLiteral("cc '-DY=c \\d' ''")
            << QStringList{QStringLiteral("cc"), QStringLiteral("-DY=c \\d"), QString()};
        // Quotes may open in the middle of an argument and then join what stands before them:
        // -I"/b/..." stays one argument.
        QTest::newRow("a folder with a space")
            << QStringLiteral("cc -I\"/b/Glintar Control Resources\" -I/a\\ b")
            << QStringList{QStringLiteral("cc"), QStringLiteral("-I/b/Glintar Control Resources"),
                           QStringLiteral("-I/a b")};
    }
    void splitCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, arguments);
        QCOMPARE(CompileDatabase::splitCommand(command), arguments);
    }

    void databaseEntries()
    {
        QString error;
        // The two forms an entry can take: a list of arguments whose object follows -o, and a
        // command text with an "output" key.
        const auto database =
            CompileDatabase::read("[{\"directory\": \"/b\", \"file\": \"/s/A.cpp\", \"arguments\": [\"cc\", "
                                  "\"-o\", \"src/A.o\", \"-c\", \"/s/A.cpp\"]},"
                                  " {\"directory\": \"/b\", \"file\": \"/s/B.cpp\", \"output\": \"src/B.o\", "
                                  "\"command\": \"cc -c /s/B.cpp -o ignored.o\"}]",
                                  &error);
        QVERIFY2(database, qPrintable(error));
        QCOMPARE(database->compiling(QStringLiteral("/s/A.cpp"))->output, QStringLiteral("src/A.o"));
        // The "output" key wins over the command's own -o, which names ignored.o.
        QCOMPARE(database->compiling(QStringLiteral("/s/B.cpp"))->output, QStringLiteral("src/B.o"));
        // The command is kept whole, the unused -o and its value included: cc, -c, /s/B.cpp, -o
        // and ignored.o.
        QCOMPARE(database->compiling(QStringLiteral("/s/B.cpp"))->arguments.size(), 5);
        QVERIFY(!database->compiling(QStringLiteral("/s/C.cpp")));
        // An entry with neither "output" nor -o has no object to match with the deps log, so the
        // whole database is refused.
        QVERIFY(!CompileDatabase::read(
            "[{\"directory\": \"/b\", \"file\": \"/s/A.cpp\", \"command\": \"cc -c /s/A.cpp\"}]", &error));
        // Valid JSON that is not a list of entries is refused too.
        QVERIFY(!CompileDatabase::read("{}", &error));
    }

    // The preprocessor of a library's command: the object, the source, the dependency file and its
    // targets go, -Werror... and -MD/-MMD are left out, each redirect applies, and the new source
    // comes last after -M -MG.
    void preprocessCommand()
    {
        CompileEntry entry;
        // -MT, -MF, -MQ, -o and -c stand before a value that must go with them. Left behind, a
        // value such as "q" would be taken for another source file.
        entry.arguments = CompileDatabase::splitCommand(
            QStringLiteral("/usr/bin/clang++ -DQT_CORE_LIB -I/w/src -I/w/build/generated -isystem "
                           "/usr/include/qt6 -Wall -Werror "
                           "-Werror=shadow -MD -MMD -MT src/core/A.o -MF src/core/A.o.d -MQ q -o "
                           "src/core/A.o -c /w/src/core/A.cpp"));
        // The redirects are pairs of an old and a new folder. They reach a path joined to its
        // option, as in -I/w/src, while the new source lies in neither old folder and is passed on
        // unchanged.
        const QStringList command = CompileDatabase::preprocessCommand(
            entry, QStringLiteral("/w/build/src/core/CMakeFiles/glintar_core.hcheck/core/A.h.hcheck.cpp"),
            {{QStringLiteral("/w/src"), QStringLiteral("/t/src")},
             {QStringLiteral("/w/build/generated"), QStringLiteral("/t/generated")}});
        // Plain warning options such as -Wall stay, and so does the -isystem folder, which no
        // redirect names.
        QCOMPARE(command,
                 (QStringList{QStringLiteral("/usr/bin/clang++"), QStringLiteral("-DQT_CORE_LIB"),
                              QStringLiteral("-I/t/src"), QStringLiteral("-I/t/generated"),
                              QStringLiteral("-isystem"), QStringLiteral("/usr/include/qt6"),
                              QStringLiteral("-Wall"), QStringLiteral("-M"), QStringLiteral("-MG"),
                              QStringLiteral(
                                  "/w/build/src/core/CMakeFiles/glintar_core.hcheck/core/A.h.hcheck.cpp")}));
    }

    // The fixture build as it is passes; only the headers no object of their folder read are read
    // alone (core/Lent.h and app/AppHost.h).
    void builtTreePasses()
    {
        FixtureBuild fixture;
        const Outcome outcome =
            fixture.check.checkBuilt(DepsText::readNinja(depsLog()), {fixtureHeaders, false});
        QVERIFY2(outcome.passed, qPrintable(outcome.text));
        // How the numbers come about: A.cpp, B.cpp and App.cpp each read their own header, which
        // makes 3, and the 2 headers no object read are read alone, 5 together.
        QCOMPARE(
            outcome.text,
            QStringLiteral("Layers: the headers of 3 objects and all 5 headers of src/ checked (2 read on "
                           "their own, 3 by objects of their own folders), none against the layers"));
        // The order follows the header list, with core's headers before app's.
        QCOMPARE(fixture.asked,
                 (QStringList{QStringLiteral("core/Lent.h"), QStringLiteral("app/AppHost.h")}));
        QCOMPARE(fixture.check.objectsOfSrc(), (QStringList{objectA, objectB, objectApp}));
    }

    void builtTreeFails_data()
    {
        QTest::addColumn<QByteArray>("deps");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("failure");
        // B.cpp's object belongs to core and reads a header of app. This list also drops core/B.h,
        // which is then read alone and passes on the default answer, so a single refusal is
        // reported.
        QTest::newRow("an object refused")
            << depsLog(
                   {{objectB,
                     {QStringLiteral("/nowhere/src/core/B.cpp"), QStringLiteral("/nowhere/src/app/App.h")}}})
            << fixtureHeaders
            << QStringLiteral("glintar-layer-check: 1 header(s) read against the layers:\n"
                              "  core (%1) reads app/App.h: reaches against the link order")
                   .arg(objectB);
        // App.cpp's object appears twice, once with its files and once without deps. The missing
        // record decides, and the failure is this message alone.
        QTest::newRow("a deps log naming an unbuilt object")
            << depsLog() + objectApp.toUtf8() + ": deps not found\n"
            << fixtureHeaders
            << QStringLiteral(
                   "glintar-layer-check: objects of src/ not built yet (build everything first):\n  %1")
                   .arg(objectApp);
        // Renaming the record leaves app/App.h read by no object of its folder, so it is read
        // alone too. That makes 3 objects and 3 headers alone, 6 in all, of which App.cpp's object
        // is not read.
        QTest::newRow("an object the deps log leaves out")
            << depsLog().replace(objectApp.toUtf8() + ": #deps", "tests/other.o: #deps") << fixtureHeaders
            << QStringLiteral("glintar-layer-check: 5 of the 6 objects of src/ read");
        // A header in the folder but not in the build's list cannot be checked, because there is
        // no generated source or library command for it.
        QTest::newRow("a header the build does not list")
            << depsLog() << fixtureHeaders + QStringList{QStringLiteral("core/New.h")}
            << QStringLiteral("glintar-layer-check: headers of src/ the build does not list (build again "
                              "first):\n  core/New.h");
    }
    void builtTreeFails()
    {
        QFETCH(QByteArray, deps);
        QFETCH(QStringList, headers);
        QFETCH(QString, failure);
        FixtureBuild fixture;
        const Outcome outcome = fixture.check.checkBuilt(DepsText::readNinja(deps), {headers, false});
        QVERIFY(!outcome.passed);
        // The whole text is compared, so a second message that does not belong to the case would
        // fail it too.
        QCOMPARE(outcome.text, failure);
    }

    // A header read alone: what it reads is held against its own folder, and one whose includes
    // cannot be read (a header that does not resolve, a preprocessor that fails) is a failure.
    void headerReadAlone()
    {
        FixtureBuild fixture;
        // One answer with two faults: app/App.h lies in a higher layer, and QWidget and
        // src/app/Gone.h are names that did not resolve. The splice shows that the answer is read
        // in make's form.
        fixture.answers.insert(
            QStringLiteral("core/Lent.h"),
            "x.o: /nowhere/src/core/Lent.h /nowhere/src/app/App.h \\\n QWidget src/app/Gone.h\n");
        fixture.failing.insert(QStringLiteral("app/AppHost.h"),
                               QStringLiteral("AppHost.h:3:1: error: unterminated"));
        const Outcome outcome =
            fixture.check.checkBuilt(DepsText::readNinja(depsLog()), {fixtureHeaders, false});
        QVERIFY(!outcome.passed);
        // One failure must not hide the next, so the three messages appear together. Of 3 objects
        // and 2 headers alone only AppHost.h gave nothing to read, hence 4 of 5. A header without
        // its own compile is shown under the object name it would have.
        QCOMPARE(
            outcome.text,
            QStringLiteral(
                "glintar-layer-check: headers of src/ whose includes cannot be read on their own:\n"
                "  core/Lent.h: does not resolve QWidget, src/app/Gone.h\n"
                "  app/AppHost.h: AppHost.h:3:1: error: unterminated\n"
                "glintar-layer-check: 4 of the 5 objects of src/ read\n"
                "glintar-layer-check: 1 header(s) read against the layers:\n"
                "  core (src/core/CMakeFiles/glintar_core.dir/glintar_core.hcheck/core/Lent.h.hcheck.cpp.o) "
                "reads app/App.h: reaches against the link order"));
    }

    // Once a header of src/ has a conditional directive, what an object of its folder read for a
    // header no longer tells what it reads alone: every header is read alone, but one whose
    // generated source the build compiled (its object's reads are that reading).
    void conditionalDirectiveReadsEveryHeaderAlone_data()
    {
        QTest::addColumn<bool>("anyConditional");
        QTest::addColumn<bool>("withHcheck");
        QTest::addColumn<QStringList>("asked");
        // In the order of the header list, since the cases compare the order of the runs as well
        // as the names.
        const QStringList all = {QStringLiteral("core/A.h"), QStringLiteral("core/B.h"),
                                 QStringLiteral("core/Lent.h"), QStringLiteral("app/App.h"),
                                 QStringLiteral("app/AppHost.h")};
        QTest::newRow("none") << false << false
                              << QStringList{QStringLiteral("core/Lent.h"), QStringLiteral("app/AppHost.h")};
        QTest::newRow("one") << true << false << all;
        // The third header, core/Lent.h, is left out, because the object compiled from its
        // generated source already tells what it reads alone.
        QTest::newRow("one, a header compiled alone")
            << true << true << QStringList{all[0], all[1], all[3], all[4]};
    }
    void conditionalDirectiveReadsEveryHeaderAlone()
    {
        QFETCH(bool, anyConditional);
        QFETCH(bool, withHcheck);
        QFETCH(QStringList, asked);
        FixtureBuild fixture(false, withHcheck);
        QByteArray deps = depsLog();
        // The object added to the compile entries needs its record here as well, or the check
        // would find fewer objects read than the build has.
        if (withHcheck)
            deps +=
                "src/core/CMakeFiles/glintar_core.dir/Lent.h.hcheck.cpp.o: #deps 1, deps mtime 1 (VALID)\n"
                "    /nowhere/src/core/Lent.h\n";
        const Outcome outcome =
            fixture.check.checkBuilt(DepsText::readNinja(deps), {fixtureHeaders, anyConditional});
        QVERIFY2(outcome.passed, qPrintable(outcome.text));
        QCOMPARE(fixture.asked, asked);
    }

    // A header the build leaves to its own source's compile: that source's object must read it
    // first. A header whose source starts otherwise (a block comment, a #define) has its own
    // generated source compiled and is not held to it.
    void ownSourceReadsItsHeaderFirst_data()
    {
        QTest::addColumn<bool>("ownSource");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QString>("failure");
        const QString source = QStringLiteral("/nowhere/src/core/A.cpp");
        const QString header = QStringLiteral("/nowhere/src/core/A.h");
        const QString other = QStringLiteral("/nowhere/src/core/B.h");
        const QString title = QStringLiteral("glintar-layer-check: headers of src/ left to their own "
                                             "source's compile, which does not read them "
                                             "first (so they are not compiled alone):\n  core/A.h: ");
        // Only the place right after the source counts. What the object reads after its own
        // header, here core/B.h, does not matter.
        QTest::newRow("its header first") << true << QStringList{source, header, other} << QString();
        // Some files come before the source in the list. The search for the first header starts
        // after the source, so the ignore list does not count as read before core/A.h.
        QTest::newRow("a sanitizer's ignore list before the source")
            << true
            << QStringList{QStringLiteral("/usr/lib/clang/14/share/asan_ignorelist.txt"), source, header}
            << QString();
        QTest::newRow("another header first")
            << true << QStringList{source, other, header}
            << title + objectA + QStringLiteral(" reads core/B.h before it");
        // A forced include comes in ahead of the source's first line, so the header would no
        // longer be compiled alone. The message shortens the build folder to <build>.
        QTest::newRow("a forced include first")
            << true
            << QStringList{source,
                           QStringLiteral(
                               "/nowhere/build/src/core/CMakeFiles/glintar_core.dir/cmake_pch.hxx"),
                           header}
            << title + objectA +
                   QStringLiteral(
                       " reads <build>/src/core/CMakeFiles/glintar_core.dir/cmake_pch.hxx before it");
        // A system header counts as well: core/A.h could then lean on what Qt's header brought in,
        // and a missing include would not show.
        QTest::newRow("Qt first") << true
                                  << QStringList{source, QStringLiteral("/usr/include/qt6/QtCore/QString"),
                                                 header}
                                  << title + objectA +
                                         QStringLiteral(" reads /usr/include/qt6/QtCore/QString before it");
        QTest::newRow("nothing after its source")
            << true << QStringList{source}
            << title + objectA + QStringLiteral(" reads nothing after its source");
        // The same reads as in "another header first" pass here, because an empty own source in
        // the listing means that the order is not checked.
        QTest::newRow("not left to its source: its own object")
            << false << QStringList{source, other, header} << QString();
    }
    void ownSourceReadsItsHeaderFirst()
    {
        QFETCH(bool, ownSource);
        QFETCH(QStringList, reads);
        QFETCH(QString, failure);
        FixtureBuild fixture(ownSource, false);
        // Only A.cpp's object gets other files. The other two keep their defaults, so a failure
        // can come from the order in this one object alone.
        const Outcome outcome = fixture.check.checkBuilt(DepsText::readNinja(depsLog({{objectA, reads}})),
                                                         {fixtureHeaders, false});
        // A passed check also has a text, its summary, so it is turned into an empty one to match
        // the rows that expect no failure.
        QCOMPARE(outcome.passed ? QString() : outcome.text, failure);
    }

    void ownSourceInAUnityBatch()
    {
        FixtureBuild fixture(true, false);
        // The first header listed is core/A.h. Its new own source has no compile entry, as when
        // the source is compiled only as part of a batch, so no object can show that it reads the
        // header first.
        fixture.listing.headers[0].ownSource = QStringLiteral("core/Batched.cpp");
        const Outcome outcome =
            fixture.check.checkBuilt(DepsText::readNinja(depsLog()), {fixtureHeaders, false});
        QVERIFY(!outcome.passed);
        // Only the end is compared, since the heading before it is covered by the test above.
        QVERIFY2(outcome.text.endsWith(
                     QLatin1String("core/A.h: its own source core/Batched.cpp is not compiled on its own")),
                 qPrintable(outcome.text));
    }
};

// Runs the tests with a core application and no window system, so the test needs no display.
QTEST_GUILESS_MAIN(TestLayerCheck)
#include "tst_layer_check.moc"
