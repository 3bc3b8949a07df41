#include "CompileDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The argument after <option> (given apart, as CMake writes it), or empty.
QString argumentAfter(const QStringList &arguments, const QString &option)
{
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

std::optional<CompileEntry> entryOf(const QJsonObject &object)
{
    CompileEntry entry;
    entry.file = object.value(QLatin1String("file")).toString();
    entry.directory = object.value(QLatin1String("directory")).toString();
    const QJsonValue arguments = object.value(QLatin1String("arguments"));
    if (arguments.isArray()) {
        for (const QJsonValue &argument : arguments.toArray())
            entry.arguments.append(argument.toString());
    } else {
        entry.arguments = CompileDatabase::splitCommand(object.value(QLatin1String("command")).toString());
    }
    entry.output = object.value(QLatin1String("output")).toString();
    if (entry.output.isEmpty())
        entry.output = argumentAfter(entry.arguments, QStringLiteral("-o"));
    if (entry.file.isEmpty() || entry.directory.isEmpty() || entry.arguments.isEmpty() ||
        entry.output.isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace

std::optional<CompileDatabase> CompileDatabase::read(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isArray()) {
        *error =
            QStringLiteral("the compile database is no list of compiles (%1)").arg(parseError.errorString());
        return std::nullopt;
    }
    CompileDatabase database;
    for (const QJsonValue &value : document.array()) {
        const std::optional<CompileEntry> entry = entryOf(value.toObject());
        if (!entry) {
            *error = QStringLiteral(
                "the compile database has an entry without its file, folder, command or object");
            return std::nullopt;
        }
        database.byFile.insert(entry->file, database.all.size());
        database.all.append(*entry);
    }
    return database;
}

QStringList CompileDatabase::splitCommand(const QString &command)
{
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    QChar quote; // '\'' or '"' while inside quotes
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        const QChar next = i + 1 < command.size() ? command[i + 1] : QChar();
        if (quote == QLatin1Char('\'') && c == quote) {
            quote = QChar();
        } else if (quote == QLatin1Char('\'')) {
            argument.append(c);
        } else if (c == QLatin1Char('\\') && !next.isNull() &&
                   (quote.isNull() || QStringLiteral("\"\\$`").contains(next))) {
            argument.append(next);
            ++i;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && quote.isNull())) {
            quote = quote.isNull() ? c : QChar();
        } else if (quote.isNull() && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                arguments.append(argument);
            argument.clear();
            inArgument = false;
            continue;
        } else {
            argument.append(c);
        }
        inArgument = true;
    }
    if (inArgument)
        arguments.append(argument);
    return arguments;
}

QStringList CompileDatabase::preprocessCommand(const CompileEntry &entry, const QString &source,
                                               const QList<Redirect> &redirects)
{
    static const QStringList withValue = {QStringLiteral("-o"), QStringLiteral("-c"), QStringLiteral("-MF"),
                                          QStringLiteral("-MT"), QStringLiteral("-MQ")};
    static const QRegularExpression leftOut(QStringLiteral("^-(Werror.*|MM?D)$"));
    QStringList command;
    for (qsizetype i = 0; i < entry.arguments.size(); ++i) {
        QString argument = entry.arguments[i];
        if (withValue.contains(argument)) {
            ++i;
            continue;
        }
        if (leftOut.match(argument).hasMatch())
            continue;
        for (const Redirect &redirect : redirects)
            argument.replace(redirect.from, redirect.to);
        command.append(argument);
    }
    command << QStringLiteral("-M") << QStringLiteral("-MG") << source;
    return command;
}

const CompileEntry *CompileDatabase::compiling(const QString &file) const
{
    const auto it = byFile.constFind(file);
    return it == byFile.constEnd() ? nullptr : &all[*it];
}

const CompileEntry *CompileDatabase::compilingInBatch(const QString &file) const
{
    if (const CompileEntry *entry = compiling(file))
        return entry;
    const QByteArray line = "#include \"" + file.toUtf8() + '"';
    for (const CompileEntry &entry : all) {
        if (!entry.file.contains(QLatin1String("/Unity/unity_")))
            continue;
        QFile batch(entry.file);
        if (batch.open(QIODevice::ReadOnly) && batch.readAll().split('\n').contains(line))
            return &entry;
    }
    return nullptr;
}

const CompileEntry *CompileDatabase::ofLibrary(const QString &folder, const QString &library) const
{
    const QString objects = folder + QStringLiteral("/CMakeFiles/") + library + QStringLiteral(".dir/");
    for (const CompileEntry &entry : all) {
        if (entry.output.startsWith(objects))
            return &entry;
    }
    return nullptr;
}
