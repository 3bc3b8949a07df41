/*
 * Gathers one build folder's layer rules, headers and compile commands into a single value. The
 * steps form a chain: each runs only when the one before it succeeded, so a failure stops the rest
 * and yields nothing.
 */
#include "BuildListing.h"

#include <QFile>

namespace {

std::optional<QByteArray> contents(const QString &path, QString *error)
{
    // An empty file still counts as read and gives an empty array; only a failed open gives
    // nullopt.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read %1 (configure the build again): %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

std::optional<BuildListing> BuildListing::read(const QString &buildDir, QString *error)
{
    const auto layers = contents(buildDir + QStringLiteral("/layers.txt"), error);
    const auto headers =
        layers ? contents(buildDir + QStringLiteral("/header_sources.txt"), error) : std::nullopt;
    const auto database =
        headers ? contents(buildDir + QStringLiteral("/compile_commands.json"), error) : std::nullopt;
    // A filled database implies filled layers and headers, so this one test covers the
    // dereferences below.
    if (!database)
        return std::nullopt;
    auto rules = LayerRules::parse(QString::fromUtf8(*layers), error);
    auto listed = rules ? HeaderList::read(QString::fromUtf8(*headers), error) : std::nullopt;
    auto compiles = listed ? CompileDatabase::read(*database, error) : std::nullopt;
    if (!compiles)
        return std::nullopt;
    return BuildListing{buildDir, std::move(*rules), std::move(*compiles), std::move(*listed)};
}
