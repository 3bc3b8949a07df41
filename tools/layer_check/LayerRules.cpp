/*
 * Turns the layers text into a rank for each folder, and answers from it whether one place may
 * read another. Paths are first reduced to layer keys by layerOfFolder() or layerOfBuilt(), and
 * refusal() then compares two keys.
 */
#include "LayerRules.h"

std::optional<LayerRules> LayerRules::parse(const QString &text, QString *error)
{
    LayerRules rules;
    bool framewickRead = false;
    int layer = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first().startsWith(QLatin1Char('#')))
            continue;
        const QString kind = words.takeFirst();
        if (kind == QLatin1String("layer") && !words.isEmpty()) {
            // Folders on one line share a rank, which is what keeps them from reading each other.
            // The first layer line gives 0, the next 1.
            for (const QString &folder : words)
                rules.rank.insert(folder, layer);
            ++layer;
        } else if (kind == framewick && !framewickRead) {
            // Only the first path part is kept, because refusal() compares it with the top folder
            // of the file read: core/gui is stored as core.
            for (const QString &folder : words)
                rules.reaches.append(folder.section(QLatin1Char('/'), 0, 0));
            framewickRead = true;
        } else {
            *error = QStringLiteral("cannot read the layers line '%1'").arg(line);
            return std::nullopt;
        }
    }
    if (layer == 0 || !framewickRead) {
        *error = QStringLiteral("the layers name no layer or not what Framewick reaches");
        return std::nullopt;
    }
    return rules;
}

QString LayerRules::layerOfFolder(const QString &folder) const
{
    if (folder.isEmpty())
        return top;
    if (folder == framewick || folder.startsWith(framewick + QLatin1Char('/')))
        return framewick;
    QString best;
    for (auto it = rank.cbegin(); it != rank.cend(); ++it) {
        const QString &candidate = it.key();
        const bool inside = folder == candidate || folder.startsWith(candidate + QLatin1Char('/'));
        // The hash has no order, so the longest match is sought: core/gui/x fits both core and
        // core/gui and gets core/gui. The slash in the test keeps corelib out of core.
        if (inside && candidate.size() > best.size())
            best = candidate;
    }
    return best;
}

QString LayerRules::layerOfBuilt(const QString &relative) const
{
    QStringList folders = relative.split(QLatin1Char('/'));
    folders.removeLast(); // the file's own name
    QStringList owner;
    for (const QString &part : folders) {
        // core/CMakeFiles/core.dir/core.hcheck/core/a.h.hcheck.cpp.o stops at the first CMakeFiles
        // and leaves core. With CMakeFiles as the first part nothing is left, which means top.
        if (part == QLatin1String("CMakeFiles") || part.endsWith(QLatin1String("_autogen")))
            break;
        owner.append(part);
    }
    return layerOfFolder(owner.join(QLatin1Char('/')));
}

// The order of the tests matters: a file in no layer is refused even to top, and the special keys
// are settled before ranks are compared, as they have none and would count as 0.
QString LayerRules::refusal(const QString &from, const QString &to, const QString &toTop) const
{
    if (to.isEmpty())
        return QStringLiteral("lies in no folder of the layers");
    if (from == framewick) {
        if (to == framewick || reaches.contains(toTop))
            return {};
        return QStringLiteral("reaches outside what Framewick may use");
    }
    if (to == framewick) // the two programs share platform, core and ipc only
        return QStringLiteral("reaches into Framewick");
    if (from == top || from == to)
        return {};
    if (to == top)
        return QStringLiteral("reaches the executables' own files");
    if (rank.value(to) == rank.value(from))
        return QStringLiteral("reaches a folder of its own layer");
    if (rank.value(to) > rank.value(from))
        return QStringLiteral("reaches against the link order");
    return {};
}
