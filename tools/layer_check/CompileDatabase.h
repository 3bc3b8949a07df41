#pragma once
// The build's compile database (compile_commands.json): for every object the build compiles, the
// source, the object, the folder the command runs in and its arguments. The layer check takes the
// objects of src/ from it and runs a library's own command, rewritten, as the preprocessor on a
// header alone or on a file of a copy of src/.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct CompileEntry {
    QString file;      // the source, absolute
    QString output;    // the object, relative to the build folder as ninja names it
    QString directory; // where the command runs
    QStringList arguments;
};

// One folder's path replaced by another's in every argument of a command (a copy of src/ read
// with the build's command).
struct Redirect {
    QString from;
    QString to;
};

class CompileDatabase {
public:
    // Reads the database's JSON text: each entry's "file", "directory", "arguments" (or "command"
    // split as the shell would) and "output" (or the argument after -o). Nothing, with *error set,
    // for text that is no such list or an entry without its file, folder, command or object.
    static std::optional<CompileDatabase> read(const QByteArray &json, QString *error);

    // A command line split into arguments as a POSIX shell splits it: blanks between them, '...'
    // taken as written, "..." with \" \\ \$ \` escaped, and a backslash escaping any character.
    static QStringList splitCommand(const QString &command);

    // The command that runs the preprocessor of <entry> on <source> in place of the entry's own
    // and prints every file it read in make's form (DepsText::readMake): the entry's arguments
    // without the object, the source, the dependency file and its targets (-o -c -MF -MT -MQ and
    // what follows each), without -Werror... (a deprecated form still reaches its header) and
    // -MD/-MMD, each redirect applied, then -M -MG: a header that does not resolve (where a
    // compile would stop) is still named, as its include spelled it, and the rest are still read,
    // so an include above the target's packages (a widget header in a Qt Core library) does not
    // hide its own folder.
    static QStringList preprocessCommand(const CompileEntry &entry, const QString &source,
                                         const QList<Redirect> &redirects);

    const QList<CompileEntry> &entries() const { return all; }
    // The entry that compiles <file> (absolute) as its source, or nullptr.
    const CompileEntry *compiling(const QString &file) const;
    // The entry that compiles <file>: as its source, else in one of the build's unity batches
    // (read from the build folder: a batch includes its files by their absolute paths); nullptr
    // for none.
    const CompileEntry *compilingInBatch(const QString &file) const;
    // The first entry that compiles an object of <library>, whose binary folder is <folder>
    // relative to the build: every compile of a library of src/ shares its flags. nullptr for none.
    const CompileEntry *ofLibrary(const QString &folder, const QString &library) const;

private:
    QList<CompileEntry> all;
    QHash<QString, qsizetype> byFile;
};
