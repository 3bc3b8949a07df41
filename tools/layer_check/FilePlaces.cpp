/*
 * Maps a path to its layer by resolving it and comparing the result with the resolved src/ and
 * build src/ roots. Results are cached by the path as given, so a file's place is fixed at its
 * first lookup. The rules are held by reference and must outlive this object.
 */
#include "FilePlaces.h"

#include <QDir>
#include <QFileInfo>

namespace {

// <path> relative to <folder> when it lies inside it, else nothing.
std::optional<QString> below(const QString &folder, const QString &path)
{
    // The added slash keeps /w/src from claiming /w/src2/a.h.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    return path.mid(folder.size() + 1);
}

QString folderOf(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

} // namespace

FilePlaces::FilePlaces(const LayerRules &rules, const QString &srcDir, const QString &buildDir)
    : layerRules(rules), build(buildDir), srcReal(resolved(srcDir, QDir::currentPath())),
      buildSrcReal(resolved(buildDir + QStringLiteral("/src"), QDir::currentPath()))
{
}

QString FilePlaces::resolved(const QString &path, const QString &directory)
{
    const QFileInfo info(QDir(directory).absoluteFilePath(path));
    const QString real = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist.
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

const Place &FilePlaces::place(const QString &path)
{
    auto it = known.constFind(path);
    if (it == known.constEnd())
        it = known.insert(path, placeOf(resolved(path, build)));
    // The reference points into the cache, and a later call that inserts may invalidate it.
    return *it;
}

Place FilePlaces::placeOf(const QString &real) const
{
    Place place;
    if (const auto relative = below(srcReal, real)) {
        // For core/util/a.h below src/, the layer is looked up for core/util and top is core.
        place = {true, layerRules.layerOfFolder(folderOf(*relative)),
                 relative->section(QLatin1Char('/'), 0, 0), *relative, *relative};
    } else if (const auto built = below(buildSrcReal, real)) {
        place = {true, layerRules.layerOfBuilt(*built), built->section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("<build>/src/") + *built, QString()};
    }
    return place;
}

QString FilePlaces::objectLayer(const QString &object) const
{
    // Works on the text alone, so the object need not exist; ./src/core/a.o is looked up as
    // core/a.o.
    const auto relative = below(QStringLiteral("src"), QDir::cleanPath(object));
    return relative ? layerRules.layerOfBuilt(*relative) : QString();
}
