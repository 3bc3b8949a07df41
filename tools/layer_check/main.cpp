// glintar-layer-check: the layer check of a built tree (LayerCheck), or of a copy of src/.
//   glintar-layer-check --src <src> --build <Ninja build folder> --ninja <ninja>
//   glintar-layer-check --src <src> --build <build folder> --copy <folder> <file of src/>...
// The first reads what every object of src/ read from ninja's deps log; the second reads the
// named files of <folder>/src with the build's commands (the build's src/ and generated/ folders
// pointed at <folder>/src and <folder>/generated). Prints the summary and exits 0, or prints
// every failure and exits 1 (2 for arguments or build files it cannot use).
#include "LayerCheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace {

constexpr int ninjaTimeoutMs = 120'000;
constexpr int preprocessorTimeoutMs = 120'000;

void print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

int stop(const QString &why)
{
    print(stderr, QStringLiteral("glintar-layer-check: ") + why);
    return 2;
}

// `ninja -t deps` for <objects>, read (DepsText::readNinja); nothing, with *error set, when ninja
// fails.
std::optional<DepsText::NinjaDeps> ninjaDeps(const QString &ninja, const QString &buildDir,
                                             const QStringList &objects, QString *error)
{
    QProcess process;
    process.start(ninja,
                  QStringList{QStringLiteral("-C"), buildDir, QStringLiteral("-t"), QStringLiteral("deps")} +
                      objects);
    const bool finished = process.waitForFinished(ninjaTimeoutMs);
    const QByteArray output = process.readAllStandardOutput();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error =
            QStringLiteral("ninja cannot read the deps log of %1:\n%2")
                .arg(buildDir, QString::fromUtf8(process.readAllStandardError()) + process.errorString());
        return std::nullopt;
    }
    return DepsText::readNinja(output);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("src"), QStringLiteral("The src/ folder the build compiles."),
          QStringLiteral("folder")},
         {QStringLiteral("build"), QStringLiteral("The build folder."), QStringLiteral("folder")},
         {QStringLiteral("ninja"), QStringLiteral("The build's ninja."), QStringLiteral("program")},
         {QStringLiteral("copy"), QStringLiteral("Check a copy of src/ in <folder>/src."),
          QStringLiteral("folder")}});
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("With --copy: the files of src/ to read."));
    parser.process(app);
    const QString srcDir = parser.value(QStringLiteral("src"));
    const QString buildDir = parser.value(QStringLiteral("build"));
    const QString copyDir = parser.value(QStringLiteral("copy"));
    if (!QDir(srcDir).exists() || !QDir(buildDir).exists() || (!copyDir.isEmpty() && !QDir(copyDir).exists()))
        return stop(QStringLiteral("--src, --build (and --copy) must name folders"));
    QString error;
    const std::optional<BuildListing> listing = BuildListing::read(buildDir, &error);
    if (!listing)
        return stop(error);

    const QString checkedSrc = copyDir.isEmpty() ? srcDir : copyDir + QStringLiteral("/src");
    FilePlaces places(listing->rules, checkedSrc, buildDir);
    const int parallel = QThread::idealThreadCount();
    LayerCheck check(*listing, srcDir, places, [parallel](const QList<Preprocessor::Job> &jobs) {
        return Preprocessor::runSideBySide(jobs, parallel, preprocessorTimeoutMs);
    });
    const SourceHeaders tree = SourceHeaders::read(checkedSrc);
    Outcome outcome;
    if (copyDir.isEmpty()) {
        const QStringList objects = check.objectsOfSrc();
        const auto deps = objects.isEmpty()
                              ? DepsText::NinjaDeps{}
                              : ninjaDeps(parser.value(QStringLiteral("ninja")), buildDir, objects, &error);
        if (!deps)
            return stop(error);
        outcome = check.checkBuilt(*deps, tree);
    } else {
        outcome = check.checkCopy(copyDir, parser.positionalArguments(), tree);
    }
    print(outcome.passed ? stdout : stderr, outcome.text);
    return outcome.passed ? 0 : 1;
}
