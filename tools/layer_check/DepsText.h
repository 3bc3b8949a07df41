#pragma once
// The two forms in which the compiler's dependency output reaches the layer check: the deps log of
// a built tree as `ninja -t deps` prints it, and make's form, which the preprocessor writes for one
// file (-M). Both name the file compiled first and then every file it opened, in the order it
// opened them. Reading changes nothing and needs no file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What one object's compile read: its path relative to the build folder and the files, as the
// dependency output wrote them (absolute, or relative to the folder the compile ran in).
struct ObjectReads {
    QString object;
    QStringList reads;
};

namespace DepsText {

struct NinjaDeps {
    QList<ObjectReads> objects;
    QStringList unbuilt; // the objects the log has no record of
};

// `ninja -t deps` output: for each object "<object>: #deps <n>, deps mtime <t> (VALID|STALE)" and
// then its files, one to an indented line, or "<object>: deps not found" for one never built.
NinjaDeps readNinja(const QByteArray &text);

// Make's form: "<target>: <file> <file> \" with lines spliced by a backslash before the line end,
// a space in a path escaped as "\ ", '#' as "\#" and '$' as "$$". The files in order, the target
// left out.
QStringList readMake(const QByteArray &text);

} // namespace DepsText
