/*
 * Turns the build's header list into records, all or nothing, and derives the object path by which
 * a header is placed.
 */
#include "HeaderList.h"

#include <QStringList>

QString ListedHeader::object() const
{
    // Folder src/core, library core and header core/a.h give
    // src/core/CMakeFiles/core.dir/core.hcheck/core/a.h.hcheck.cpp.o.
    return libraryFolder + QStringLiteral("/CMakeFiles/") + library + QStringLiteral(".dir/") + library +
           QStringLiteral(".hcheck/") + header + QStringLiteral(".hcheck.cpp.o");
}

namespace HeaderList {

std::optional<QList<ListedHeader>> read(const QString &text, QString *error)
{
    QList<ListedHeader> headers;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('|'));
        // The last field may be empty, but its separator must be there: a|b|c|d| splits into five
        // fields, a|b|c|d into four.
        if (fields.size() != 5 || fields[0].isEmpty() || fields[1].isEmpty() || fields[2].isEmpty() ||
            fields[3].isEmpty()) {
            *error = QStringLiteral("cannot read the header list's line '%1' (configure again)").arg(line);
            return std::nullopt;
        }
        headers.append({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return headers;
}

} // namespace HeaderList
