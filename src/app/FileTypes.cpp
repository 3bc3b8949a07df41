/*
 * Holds a fixed table of file types and a registry of pointers into it. Each lookup, by record or
 * by name, first runs _InitFileTypes, so callers need no set-up call. Filters and matching both
 * work from the split extension string.
 */
#include "app/FileTypes.h"

#include <array>

QStringList FileType::extensionList() const
{
    // Empty parts are dropped because an empty extension would make matches() accept every file
    // name.
    return extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString FileType::dialogFilter() const
{
    QStringList patterns;
    for (const QString &ext : extensionList())
        patterns << QLatin1Char('*') + ext;
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The leading dot is part of the comparison: "A.GLC" matches ".glc", "Aglc" does not.
bool FileType::matches(const QString &fileName) const
{
    for (const QString &ext : extensionList()) {
        if (fileName.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace FileTypes {

namespace {

struct Table {
    std::array<FileType, 6> types;
    std::vector<const FileType *> registry;
};

Table &table()
{
    // Row order is fixed by the accessors below, which pass positions 0 to 5 to record(); moving a
    // row makes them return the wrong type.
    static Table t{
        {{
            {QStringLiteral("Glintar Settings File"), QStringLiteral(".glc;.glm"), QStringLiteral("TEXT"),
             QStringLiteral("GlVx")},
            {QStringLiteral("Glintar Software File"), QStringLiteral(".gls"), QStringLiteral("TEXT"),
             QStringLiteral("GlVx")},
            {QStringLiteral("Sim File"), QStringLiteral(".sim"), QStringLiteral("TEXT"),
             QStringLiteral("GlVx")},
            {QStringLiteral("image/jpeg"), QStringLiteral(".jfif;.jpe;.jpeg;.jpg"), QStringLiteral("JPEG"),
             QStringLiteral("prvw")},
            {QStringLiteral("image/png"), QStringLiteral(".png"), QStringLiteral("PNGf"),
             QStringLiteral("ogle")},
            {QStringLiteral("application/octet-stream"), QStringLiteral(".s19"), QString(), QString()},
        }},
        {}};
    return t;
}

const FileType &record(std::size_t index)
{
    _InitFileTypes();
    return table().types[index];
}

} // namespace

void _InitFileTypes()
{
    Table &t = table();
    // A filled registry marks the work as done; without this test each lookup would add the six
    // pointers again.
    if (!t.registry.empty())
        return;
    // The pointers stay valid because the array lives in a static object and cannot change size.
    for (const FileType &type : t.types)
        t.registry.push_back(&type);
}

const FileType &GlintarSettingsFile()
{
    return record(0);
}
const FileType &GlintarSoftwareFile()
{
    return record(1);
}
const FileType &SimFile()
{
    return record(2);
}
const FileType &ImageJpeg()
{
    return record(3);
}
const FileType &ImagePng()
{
    return record(4);
}
const FileType &ApplicationOctetStream()
{
    return record(5);
}

const std::vector<const FileType *> &registered()
{
    _InitFileTypes();
    return table().registry;
}

const FileType *byName(const QString &name)
{
    for (const FileType *type : registered()) {
        if (type->name == name)
            return type;
    }
    return nullptr;
}

QString dialogFilter(const QString &typeName)
{
    const FileType *type = byName(typeName);
    return type ? type->dialogFilter() : QString();
}

} // namespace FileTypes
