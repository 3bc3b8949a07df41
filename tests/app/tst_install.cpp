// Installing like a Linux program: `cmake --install --strip` into a temporary prefix puts every
// part in its standard place, the desktop entry and the file types pass the freedesktop checkers,
// and the installed program's folder leads to the installed resources folder, and to the
// Framewick it starts, as the build's does.
#include "app/App.h"
#include "companion_link/FramewickIPC.h"
#include "core/VorloCore.h"
#include "support/CannotRun.h"
#include "support/ProgramRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const QStringList kTools{QStringLiteral("desktop-file-validate"), QStringLiteral("xmllint"),
                         QStringLiteral("update-mime-database")};

struct Run {
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, "did not finish: " + program.toUtf8()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}
} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir mPrefix;
    QString at(const QString &relative) const { return mPrefix.filePath(relative); }

    // Starts the installed program with an empty home until its start-up is over (its
    // preferences file is written, then a moment for the rest of the opening) and returns what
    // it logged.
    QByteArray startupLog() const
    {
        QTemporaryDir home;
        QProcessEnvironment env = GlintarTest::freshAccountEnvironment(home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        GlintarTest::startInOwnPidNamespace(program, at(QStringLiteral("bin/glintar-control")));
        if (!program.waitForStarted(10000))
            return "did not start";
        const QString prefs = home.filePath(QStringLiteral(".config/com.corvanebroadcast.glintarcontrol"));
        for (int wait = 0; wait < 200 && !QFile::exists(prefs) && program.state() == QProcess::Running;
             ++wait)
            program.waitForFinished(50);
        program.waitForFinished(500); // the rest of the opening runs in the same turn
        program.kill();
        program.waitForFinished(5000);
        return program.readAllStandardError();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mPrefix.isValid());
        const Run install = run(QStringLiteral(GLINTAR_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(GLINTAR_BUILD_DIR),
                                 QStringLiteral("--prefix"), mPrefix.path(), QStringLiteral("--strip")});
        QVERIFY2(install.exitCode == 0, install.output.constData());
    }

    void partsInTheirPlaces_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        const QString res = QStringLiteral("share/glintar-control/Glintar Control Resources/");
        QTest::newRow("program") << "bin/glintar-control" << true;
        QTest::newRow("resources: icon map") << res + QStringLiteral("menuNameIconMap.json") << false;
        QTest::newRow("resources: toolbar icon") << res + QStringLiteral("Toolbar_Icon_Info.png") << false;
        QTest::newRow("resources: simulated unit")
            << res + QStringLiteral("SimFiles/Demo Scaler.sim") << false;
        QTest::newRow("udev rule") << "lib/udev/rules.d/70-glintar.rules" << false;
        QTest::newRow("desktop entry") << "share/applications/glintar-control.desktop" << false;
        QTest::newRow("file types") << "share/mime/packages/glintar-control.xml" << false;
    }
    void partsInTheirPlaces()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(at(path));
        QVERIFY2(info.isFile(), qPrintable(path));
        QCOMPARE(info.isExecutable(), executable);
    }

    // Show Selection starts the companion from the path the program's own rule gives, from the
    // installed program's folder: machine code in lib/, none under share/ (where it would be
    // architecture-dependent data), and nothing of it left in bin/ to be started by hand. The
    // build tree keeps it in the resources folder. (The installed program starting it is tested
    // end to end: program_e2e_installed.)
    void programFindsFramewick()
    {
        const QFileInfo framewick(
            FramewickIPC::executableIn(App::resourcesFolderFor(at(QStringLiteral("bin")))));
        QVERIFY2(framewick.isFile() && framewick.isExecutable(), qPrintable(framewick.filePath()));
        QCOMPARE(framewick.filePath(), QDir::cleanPath(at(QStringLiteral("lib/glintar-control/Framewick"))));
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("bin/framewick"))));
        QDirIterator data(at(QStringLiteral("share")), QDir::Files, QDirIterator::Subdirectories);
        while (data.hasNext()) {
            QFile file(data.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.read(4) != QByteArray::fromHex("7f454c46"), qPrintable(file.fileName()));
        }
        const QString built = QStringLiteral(GLINTAR_BUILD_DIR "/bin");
        QCOMPARE(FramewickIPC::executableIn(App::resourcesFolderFor(built)),
                 built + QStringLiteral("/Glintar Control Resources/Framewick/Framewick"));
    }

    // Both programs are installed stripped: programs with no symbol table left.
    void programsAreStripped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("glintar-control") << at(QStringLiteral("bin/glintar-control"));
        QTest::newRow("Framewick") << FramewickIPC::executableIn(
            App::resourcesFolderFor(at(QStringLiteral("bin"))));
    }
    void programsAreStripped()
    {
        QFETCH(QString, path);
        QFile program(path);
        QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = program.readAll();
        QVERIFY(bytes.startsWith(QByteArray::fromHex("7f454c46"))); // an ELF file
        // The section names of an ELF file: ".symtab" and ".debug_info" go with strip.
        QVERIFY2(!bytes.contains(QByteArray(".symtab\0", 8)), qPrintable(path));
        QVERIFY2(!bytes.contains(QByteArray(".debug_info\0", 12)), qPrintable(path));
    }

    void iconInEveryHicolorSize()
    {
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString path =
                at(QStringLiteral("share/icons/hicolor/%1x%1/apps/glintar-control.png").arg(size));
            QImageReader reader(path);
            QVERIFY2(reader.canRead(), qPrintable(path));
            QCOMPARE(reader.size(), QSize(size, size));
        }
    }

    void desktopEntryAndFileTypesPassTheCheckers()
    {
        const QString desktop = at(QStringLiteral("share/applications/glintar-control.desktop"));
        const Run validate = run(QStringLiteral("desktop-file-validate"), {desktop});
        QVERIFY2(validate.exitCode == 0 && validate.output.isEmpty(), validate.output.constData());
        const Run lint =
            run(QStringLiteral("xmllint"),
                {QStringLiteral("--noout"), at(QStringLiteral("share/mime/packages/glintar-control.xml"))});
        QVERIFY2(lint.exitCode == 0 && lint.output.isEmpty(), lint.output.constData());

        // The MIME database built from the package knows each extension, and the desktop entry
        // claims only what a file handed over from the desktop opens: a simulated unit. Settings
        // and software files are opened from the program's own menus; claiming them would make
        // the program their default opener, and opening one would do nothing.
        const Run update = run(QStringLiteral("update-mime-database"), {at(QStringLiteral("share/mime"))});
        QVERIFY2(update.exitCode == 0, update.output.constData());
        QFile globs(at(QStringLiteral("share/mime/globs2")));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        const QByteArray globText = globs.readAll();
        for (const char *line :
             {":application/x-glintar-sim:*.sim", ":application/x-glintar-settings:*.glm",
              ":application/x-glintar-settings:*.glc", ":application/x-glintar-software:*.gls"})
            QVERIFY2(globText.contains(line), line);
        QFile entry(desktop);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("\nMimeType=application/x-glintar-sim;\n"));
    }

    // The installed program itself, on a fresh account: it reads its icon map from the installed
    // resources folder. The same start with that folder moved away shows the check sees a miss.
    void installedProgramReadsItsResources()
    {
        GLINTAR_NEEDS_OWN_PID_NAMESPACE();
        const QString resources = at(QStringLiteral("share/glintar-control/Glintar Control Resources"));
        QCOMPARE(startupLog().count("cannot read menuNameIconMap.json"), 0);
        QVERIFY(QDir().rename(resources, resources + QStringLiteral(".away")));
        const QByteArray missing = startupLog();
        QVERIFY(QDir().rename(resources + QStringLiteral(".away"), resources));
        QVERIFY2(missing.contains("_ERR: MenuIcons.Init(): cannot read menuNameIconMap.json"),
                 missing.constData());
    }

    // The program looks for its resources beside itself (as built) and then where the install
    // puts them; a program with neither gets the folder beside it, reported missing by its user.
    void programFindsItsResources()
    {
        QCOMPARE(VorloCore::ResourcesFolderFor(at(QStringLiteral("bin")), QStringLiteral("Glintar Control")),
                 QDir::cleanPath(at(QStringLiteral("share/glintar-control/Glintar Control Resources"))));
        const QString built = QStringLiteral(GLINTAR_BUILD_DIR "/bin");
        QCOMPARE(VorloCore::ResourcesFolderFor(built, QStringLiteral("Glintar Control")),
                 built + QStringLiteral("/Glintar Control Resources"));
        QTemporaryDir nowhere;
        QCOMPARE(VorloCore::ResourcesFolderFor(nowhere.path(), QStringLiteral("Glintar Control")),
                 nowhere.filePath(QStringLiteral("Glintar Control Resources")));
    }
};

int main(int argc, char **argv)
{
    // The checkers come with scripts/install-deps --test: missing ones fail in CI, skip elsewhere.
    for (const QString &tool : kTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            const char *ci = std::getenv("CI");
            const bool inCi = ci && std::strcmp(ci, "true") == 0;
            std::fprintf(stderr, "tst_install: %s is not installed (scripts/install-deps --test)%s\n",
                         qPrintable(tool), inCi ? "; failing because CI=true" : "; skipped");
            return inCi ? 1 : 77;
        }
    }
    QCoreApplication app(argc, argv);
    TestInstall test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_install.moc"
