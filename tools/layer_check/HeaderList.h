#pragma once
// The headers of src/ as the build lists them (<build>/header_sources.txt, written by
// cmake/GlintarHeaderCheck.cmake): each with the library of its folder whose command reads it, the
// generated source that includes only it, and, in a build that compiles every header on its own,
// the header's own source where that source's compile stands in for the generated one.

#include <QList>
#include <QString>
#include <optional>

struct ListedHeader {
    QString header;        // relative to src/
    QString libraryFolder; // the library's binary folder, relative to the build folder
    QString library;
    QString source;    // the generated source, absolute
    QString ownSource; // relative to src/; empty when the build does not count on it

    // The object a compile of the generated source as a source of its library would make,
    // relative to the build folder: it places what the header reads alone in its folder.
    QString object() const;
};

namespace HeaderList {

// Reads the list: one header a line, "<header>|<library folder>|<library>|<source>|<own source>".
// Nothing, with *error set, for a line of another form.
std::optional<QList<ListedHeader>> read(const QString &text, QString *error);

} // namespace HeaderList
