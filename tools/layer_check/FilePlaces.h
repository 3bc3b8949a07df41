#pragma once
// Where a file an object read lies for the layer rules. A file is placed by the file it resolves
// to (symbolic links followed), never by how an #include line spelled it, so a macro, a line
// splice, a comment, #import, a path relative to the including file, a symbolic link or a
// generated header in between all end at the same file. Files outside src/ and the build tree's
// src/ (Qt, the system, the configured headers of the build tree's generated/) are no layer's and
// are not checked; generated files of the build tree's src/ (moc output, unity batches, the
// sources that compile each header on its own) belong to the folder whose target made them.

#include "LayerRules.h"

#include <QHash>
#include <QString>

struct Place {
    bool checked = false; // false: outside src/ and the build tree's src/
    QString layer;        // its layer key (LayerRules)
    QString top;          // the first folder of its path below src/ or the build tree's src/
    QString shown;        // as a refusal names it: relative to src/, or <build>/src/...
    QString header;       // relative to src/ for a file of src/, else empty
};

class FilePlaces {
public:
    // The rules, the src/ folder the reads are held to (a copy's, for a copy) and the build folder.
    FilePlaces(const LayerRules &rules, const QString &srcDir, const QString &buildDir);

    // The place of a file an object read, its path absolute or relative to the build folder (as
    // ninja's deps log writes it). A file that does not exist is placed by its path.
    const Place &place(const QString &path);
    // The layer key the reads of an object are held against, by its path relative to the build
    // folder; empty for an object outside the layers (of a folder no layer names, or not of src/).
    QString objectLayer(const QString &object) const;
    // The path of <path> (absolute or relative to <directory>) with symbolic links followed; the
    // cleaned absolute path when it does not exist.
    static QString resolved(const QString &path, const QString &directory);

    const LayerRules &rules() const { return layerRules; }
    const QString &buildDir() const { return build; }

private:
    Place placeOf(const QString &real) const;

    const LayerRules &layerRules;
    QString build;
    QString srcReal;
    QString buildSrcReal;
    QHash<QString, Place> known;
};
