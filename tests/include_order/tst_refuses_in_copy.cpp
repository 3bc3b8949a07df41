// The layer check (glintar-layer-check) on copies of the real src/, each with one include added
// that reaches against the layers, for each way an include line can be written to hide where it
// goes, and for the two habits of the tree the check relies on: no conditional directive in a
// header (when one has, the check reads every header alone) and a source whose first line includes
// its own header (in a build that compiles every header on its own, its compile stands in for the
// header's). Each case reads a file of the copy as the build compiles it, with its target's command
// from this build's compile database pointed at the copy. Every file the cases read is first read
// unchanged and must pass, so a case cannot pass by a failure of another kind.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One change to the copy.
struct Edit {
    enum class Kind { append, prepend, link, generated };
    Kind kind;
    QString path; // below the copy's src/ (generated: below its generated/)
    QString text; // the lines added, the link's target, or the generated header's text
};

struct Case {
    const char *name;
    const char *file; // the file of src/ read
    QList<Edit> edits;
    QString expected; // a part of what the check must print
};

Edit append(const char *path, const char *text)
{
    return {Edit::Kind::append, QString::fromUtf8(path), QString::fromUtf8(text)};
}

QString refused(const char *header)
{
    return QStringLiteral(" reads %1: ").arg(QString::fromUtf8(header));
}

QList<Case> cases()
{
    const QString app = refused("app/App.h");
    QList<Case> all = {
        {"angle brackets", "core/VorloCore.cpp", {append("core/VorloCore.h", "#include <app/App.h>")}, app},
        {"quotes", "core/MemoryBlock.cpp", {append("core/MemoryBlock.cpp", "#include \"app/App.h\"")}, app},
        {"climbs out of its folder",
         "core/WholeFile.cpp",
         {append("core/WholeFile.cpp", "#include \"../mainwindow/MainWindow.h\"")},
         refused("mainwindow/MainWindow.h")},
        {"names src/ itself",
         "ipc/PeerCheck.cpp",
         {append("ipc/PeerCheck.cpp", "#include \"src/app/App.h\"")},
         QStringLiteral("does not resolve src/app/App.h")},
        {"core reaches its GUI half",
         "core/PrefManager.cpp",
         {append("core/PrefManager.cpp", "#include \"core/gui/PlainText.h\"")},
         refused("core/gui/PlainText.h")},
        {"device reaches core/gui",
         "device/Glintar.cpp",
         {append("device/Glintar.cpp", "#include \"core/gui/WindowMenu.h\"")},
         refused("core/gui/WindowMenu.h")},
        {"a folder of its own layer",
         "widgets/value/ControlSlider.cpp",
         {append("widgets/value/ControlSlider.cpp", "#include \"widgets/audio/ControlAudLevel.h\"")},
         refused("widgets/audio/ControlAudLevel.h")},
        {"Framewick reaches the device link",
         "framewick/Framewick.cpp",
         {append("framewick/Framewick.cpp", "#include \"device/GLFrame.h\"")},
         refused("device/GLFrame.h")},
        {"the program reaches Framewick",
         "app/App.cpp",
         {append("app/App.cpp", "#include \"framewick/Framewick.h\"")},
         refused("framewick/Framewick.h")},
        {"a symbolic link to a folder",
         "core/VorloCore.cpp",
         {{Edit::Kind::link, QStringLiteral("core/up"), QStringLiteral("../app")},
          append("core/VorloCore.cpp", "#include \"core/up/App.h\"")},
         app},
        {"a symbolic link to a header",
         "core/WholeFile.cpp",
         {{Edit::Kind::link, QStringLiteral("core/AppAlias.h"), QStringLiteral("../app/App.h")},
          append("core/WholeFile.cpp", "#include \"core/AppAlias.h\"")},
         app},
        {"a macro",
         "core/PrefManager.cpp",
         {append("core/PrefManager.cpp", "#define GLINTAR_ABOVE <app/App.h>\n#include GLINTAR_ABOVE")},
         app},
        {"a generated header with a flat name",
         "core/ScreenGeometry.cpp",
         {{Edit::Kind::generated, QStringLiteral("AppBridge.h"),
           QStringLiteral("#pragma once\n#include <app/App.h>\n")},
          append("core/ScreenGeometry.cpp", "#include \"AppBridge.h\"")},
         app},
        {"a path from core's own folder",
         "core/ScreenGeometry.cpp",
         {append("core/ScreenGeometry.cpp", "#include \"gui/PlainText.h\"")},
         refused("core/gui/PlainText.h")},
        {"a path from update's own folder",
         "update/UpdaterEngine.cpp",
         {append("update/UpdaterEngine.cpp", "#include \"window/UpdateWindow.h\"")},
         refused("update/window/UpdateWindow.h")},
        {"a root header in quotes",
         "core/FrameColorText.cpp",
         {append("core/FrameColorText.cpp", "#include \"GlintarControl.h\"")},
         refused("GlintarControl.h")},
        {"a root header in angle brackets",
         "device/GLFrame.cpp",
         {append("device/GLFrame.cpp", "#include <GlintarControl.h>")},
         refused("GlintarControl.h")},
        {"a line splice",
         "core/VersionCompare.cpp",
         {append("core/VersionCompare.cpp", "#include \\\n<app/App.h>")},
         app},
        {"a comment before the name",
         "core/VersionCompare.cpp",
         {append("core/VersionCompare.cpp", "#include /* the application */ <app/App.h>")},
         app},
        {"#import", "core/MemoryBlock.cpp", {append("core/MemoryBlock.cpp", "#import <app/App.h>")}, app},
        {"a core header only the program's own file includes",
         "core/Lent.h",
         {append("core/Lent.h", "#include \"mainwindow/MainWindow.h\"")},
         refused("mainwindow/MainWindow.h")},
        {"an app header only the layers above include",
         "app/DisplaySelectorView.h",
         {append("app/DisplaySelectorView.h", "#include \"companion_link/Oculet.h\"")},
         refused("companion_link/Oculet.h")},
        // The object reads the header without the include; only the header read alone shows it.
        {"a header above under a condition its own folder's source sets",
         "core/VorloCore.cpp",
         {{Edit::Kind::prepend, QStringLiteral("core/VorloCore.cpp"),
           QStringLiteral("#define GLINTAR_CORE_SOURCE")},
          append("core/VorloCore.h", "#ifndef GLINTAR_CORE_SOURCE\n#include \"app/App.h\"\n#endif")},
         app},
    };
    if (GLINTAR_HEADERS_ALONE_BUILD) {
        // The source's first line of code looks like its own include, but a line comment's
        // trailing backslash takes that line into the comment: core/WholeFile.h is compiled
        // after another header, not alone.
        all.append({"a line comment that splices its source's own include away",
                    "core/WholeFile.cpp",
                    {{Edit::Kind::prepend, QStringLiteral("core/WholeFile.cpp"),
                      QStringLiteral("// Whole files, written at once \\\n#include \"core/WholeFile.h\"\n"
                                     "#include \"core/BoundedFile.h\"")}},
                    QStringLiteral(" reads core/BoundedFile.h before it")});
    }
    return all;
}

bool write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A copy made for one case and thrown away: QFile::copy would flush every file to the disk.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source.fileName());
        if (!QDir().mkpath(QFileInfo(target).path()) || !source.open(QIODevice::ReadOnly) ||
            !write(target, source.readAll()))
            return false;
    }
    return true;
}

bool apply(const QString &copy, const Edit &edit)
{
    const QString path =
        copy +
        (edit.kind == Edit::Kind::generated ? QStringLiteral("/generated/") : QStringLiteral("/src/")) +
        edit.path;
    if (edit.kind == Edit::Kind::link)
        return QFile::link(edit.text, path);
    QFile file(path);
    QByteArray text;
    if (edit.kind != Edit::Kind::generated) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        text = file.readAll();
    }
    const QByteArray lines = edit.text.toUtf8();
    return write(path, edit.kind == Edit::Kind::prepend ? lines + '\n' + text : text + '\n' + lines + '\n');
}

// What the check printed, and whether it passed.
struct Run {
    bool passed = false;
    QString output;
};

Run check(const QString &copy, const QStringList &files)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(GLINTAR_LAYER_CHECK),
                  QStringList{QStringLiteral("--src"), QStringLiteral(GLINTAR_SRC_DIR),
                              QStringLiteral("--build"), QStringLiteral(GLINTAR_BUILD_DIR),
                              QStringLiteral("--copy"), copy} +
                      files);
    if (!process.waitForFinished(240'000))
        return {false, QStringLiteral("the check did not end")};
    const QString output = QString::fromUtf8(process.readAll());
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

} // namespace

class TestRefusesInCopy : public QObject {
    Q_OBJECT
private slots:
    // Every file the cases read passes as it is.
    void initTestCase()
    {
        QStringList files;
        for (const Case &c : cases())
            files.append(QString::fromUtf8(c.file));
        files.removeDuplicates();
        QTemporaryDir copy;
        QVERIFY(makeCopy(copy));
        const Run run = check(copy.path(), files);
        QVERIFY2(run.passed, qPrintable(run.output));
    }

    void refused_data()
    {
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    void refused()
    {
        QFETCH(int, index);
        const Case c = cases()[index];
        QTemporaryDir copy;
        QVERIFY(makeCopy(copy));
        for (const Edit &edit : c.edits)
            QVERIFY2(apply(copy.path(), edit), qPrintable(edit.path));
        const Run run = check(copy.path(), {QString::fromUtf8(c.file)});
        QVERIFY2(!run.passed, qPrintable(run.output));
        QVERIFY2(run.output.contains(c.expected), qPrintable(run.output));
    }

private:
    // The copy's src/ as src/ is, its generated/ as the build's.
    static bool makeCopy(const QTemporaryDir &copy)
    {
        return copy.isValid() &&
               copyFolder(QStringLiteral(GLINTAR_SRC_DIR), copy.path() + QStringLiteral("/src")) &&
               copyFolder(QStringLiteral(GLINTAR_BUILD_DIR "/generated"),
                          copy.path() + QStringLiteral("/generated"));
    }
};

QTEST_GUILESS_MAIN(TestRefusesInCopy)
#include "tst_refuses_in_copy.moc"
