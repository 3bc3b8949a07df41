#pragma once
// The six file types Glintar Control declares, and the file-dialog filters built from them.
// Qt Core only, so the device files (settings load/save) can name a type without a window.

#include <QString>
#include <QStringList>
#include <vector>

struct FileType {
    QString name;       // display name; also the text a dialog names the type by
    QString extensions; // ".glc;.glm": leading dots, ";" between, no blanks
    QString macType;    // four-character codes, carried along for completeness
    QString macCreator;

    // The extensions as a list (".glc", ".glm").
    [[nodiscard]] QStringList extensionList() const;
    // The Qt dialog filter: "Glintar Settings File (*.glc *.glm)".
    [[nodiscard]] QString dialogFilter() const;
    // True when the file name ends in one of the extensions, compared without regard to case.
    [[nodiscard]] bool matches(const QString &fileName) const;
};

namespace FileTypes {

// Creates and registers the six types, once, in table order. Later calls change nothing.
void _InitFileTypes();

// The records; each is the same object for the whole run (registering it first if needed).
const FileType &GlintarSettingsFile();
const FileType &GlintarSoftwareFile();
const FileType &SimFile();
const FileType &ImageJpeg();
const FileType &ImagePng();
const FileType &ApplicationOctetStream();

// The registered types, in registration order.
const std::vector<const FileType *> &registered();
// The registered type of that name (case-sensitive, as the names are fixed), or nullptr.
const FileType *byName(const QString &name);
// The dialog filter for a type given by name, so that a dialog given the text
// "Glintar Settings File" and one given the record offer the same files. An unknown name gives
// an empty filter (every file), never a filter that hides everything.
QString dialogFilter(const QString &typeName);

} // namespace FileTypes
