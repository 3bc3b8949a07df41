/*
 * Turns the compile database's JSON into entries, finds the entry for a file or library, and
 * rewrites its arguments into a dependency-listing command. Entries stay in JSON order in one
 * list, with a hash from source path to list index beside it. Lookups hand out pointers into that
 * list, so they are usable only while the database lives and is unchanged. A rewritten command is
 * only built here; running it, in the entry's directory, is left to the caller.
 */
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
    // The bounds test covers an option that is the last argument, which has no value to return.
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
        // The single command string is split only when "arguments" is not an array.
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
        // A value that is no object converts to an empty one, fails the test for empty fields and
        // so rejects the whole database.
        const std::optional<CompileEntry> entry = entryOf(value.toObject());
        if (!entry) {
            *error = QStringLiteral(
                "the compile database has an entry without its file, folder, command or object");
            return std::nullopt;
        }
        // The index is taken before the append, so the first entry gets 0. When a source is listed
        // twice, both entries stay in the list but the hash keeps the later one.
        database.byFile.insert(entry->file, database.all.size());
        database.all.append(*entry);
    }
    return database;
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Qt's own searches: a compile database holds a few hundred kilobytes of commands.
bool isPlain(QStringView word)
{
    return !word.contains(QLatin1Char('"')) && !word.contains(QLatin1Char('\'')) &&
           !word.contains(QLatin1Char('\\'));
}

// Returns the index of the nearest space or tab from <at> on, or the command's size when there is
// none, so the last word needs no special case.
qsizetype nextBlank(QStringView command, qsizetype at)
{
    const qsizetype space = command.indexOf(QLatin1Char(' '), at);
    const qsizetype tab = command.indexOf(QLatin1Char('\t'), at);
    if (space < 0 && tab < 0)
        return command.size();
    return space < 0 || (tab >= 0 && tab < space) ? tab : space;
}

// Reads the argument that starts at <at> of <command>, quotes and escapes taken off, into
// <argument>; returns where it ends (at a blank outside quotes or the end).
qsizetype readQuoted(QStringView command, qsizetype at, QString &argument)
{
    QChar quote; // '\'' or '"' while inside quotes
    for (; at < command.size(); ++at) {
        const QChar c = command[at];
        // A null QChar marks the end of the command, so a trailing backslash has nothing to escape
        // and is kept as a character.
        const QChar next = at + 1 < command.size() ? command[at + 1] : QChar();
        if (quote.isNull() && isBlank(c))
            break;
        // Inside single quotes everything but the closing quote is literal, backslashes included,
        // so this test has to come before the escape branch.
        if (quote == QLatin1Char('\'') && c != quote) {
            argument.append(c);
        } else if (c == QLatin1Char('\\') && !next.isNull() &&
                   (quote.isNull() || QStringView(u"\"\\$`").contains(next))) {
            argument.append(next);
            ++at;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && quote != QLatin1Char('"'))) {
            // A quote character opens a quoted part or closes the one it matches. It does not end
            // the argument, so -DX="a b"c becomes the one argument -DX=a bc.
            quote = quote.isNull() ? c : QChar();
        } else {
            argument.append(c);
        }
    }
    return at;
}

} // namespace

QStringList CompileDatabase::splitCommand(const QString &command)
{
    QStringList arguments;
    qsizetype at = 0;
    while (at < command.size()) {
        if (isBlank(command[at])) {
            ++at;
            continue;
        }
        const qsizetype end = nextBlank(command, at);
        const QStringView word = QStringView(command).sliced(at, end - at);
        if (isPlain(word)) { // most arguments: taken as they are
            arguments.append(word.toString());
            at = end;
            continue;
        }
        QString argument;
        // Reading restarts at the word's beginning, since the blank found above may lie inside
        // quotes: for -DX="a b" the word was only -DX="a. An argument of just "" is kept as an
        // empty one.
        at = readQuoted(command, at, argument);
        arguments.append(argument);
    }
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
        // Options are compared as whole arguments. This increment and the loop's own step past
        // both the option and its value.
        if (withValue.contains(argument)) {
            ++i;
            continue;
        }
        if (leftOut.match(argument).hasMatch())
            continue;
        // Redirects run in list order on every occurrence within the argument, so a later one sees
        // the result of an earlier one. They also reach paths joined to an option, such as
        // -I/a/src. <source> is appended as given, so the caller passes it already redirected.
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
        // A batch that cannot be opened is passed over like one that lacks the line.
        if (batch.open(QIODevice::ReadOnly) && batch.readAll().split('\n').contains(line))
            return &entry;
    }
    return nullptr;
}

const CompileEntry *CompileDatabase::ofLibrary(const QString &folder, const QString &library) const
{
    // The closing ".dir/" keeps a library from matching one whose name it begins: with folder
    // src/a and library b the prefix is src/a/CMakeFiles/b.dir/, which b2.dir/ does not start
    // with.
    const QString objects = folder + QStringLiteral("/CMakeFiles/") + library + QStringLiteral(".dir/");
    for (const CompileEntry &entry : all) {
        if (entry.output.startsWith(objects))
            return &entry;
    }
    return nullptr;
}
