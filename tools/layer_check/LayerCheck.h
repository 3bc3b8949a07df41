#pragma once
// The layer check: every file each object of src/ read, as the compiler's dependency output
// records it, against the layers (LayerRules, placed by FilePlaces), once per reading folder and
// file; and every header of src/ held against its own folder, even where only folders above
// include it.
//
// A header an object of its own folder read is held there already: that object read everything
// the header reads (no header of src/ includes anything conditionally, so a header reads the same
// in a file as on its own, but for what that file read before it, which the object's reads hold
// too). Every other header is read on its own with its library's command: the preprocessor tells
// what it reads at a tenth of the price of a compile. When a header of src/ does have a
// conditional directive, every header is read on its own, but one the build compiled alone already
// (GLINTAR_HEADERS_ALONE), whose object's reads are that reading.
//
// Where the build compiles a header alone through its own source's compile in place of the
// generated source (header_sources.txt names that source), the source's object must read the
// header first: the compiler names the file it compiles (after inputs of its own, such as a
// sanitizer's ignore list), and the next file it names is a forced include or the one its first
// include opened.

#include "BuildListing.h"
#include "DepsText.h"
#include "FilePlaces.h"
#include "Preprocessor.h"
#include "SourceHeaders.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

struct Outcome {
    bool passed = false;
    QString text; // the summary, or every failure found, a section each
};

class LayerCheck {
public:
    // Runs preprocessor jobs, the results in the order of the jobs (Preprocessor::runSideBySide).
    using Reader = std::function<QList<Preprocessor::Result>(const QList<Preprocessor::Job> &)>;

    // <srcDir>: the src/ folder the build compiles; <places> places the reads (for a copy, with the
    // copy's src/ folder); <reader> runs the preprocessor. One check per object.
    LayerCheck(const BuildListing &listing, const QString &srcDir, FilePlaces &places, Reader reader);

    // The objects of src/ the build compiles, as its compile database names them.
    QStringList objectsOfSrc() const;
    // The check of a built tree from ninja's deps log of objectsOfSrc() and the headers found in
    // src/. Fails when an object was not built, a header is not listed, a header cannot be read
    // alone, or anything was read against the layers.
    Outcome checkBuilt(const DepsText::NinjaDeps &deps, const SourceHeaders &tree);
    // The check of a copy of src/ (in <copyDir>/src, the build's generated/ in <copyDir>/generated):
    // each of <files> (relative to src/) read there with the build's command for it, and each
    // listed header of their folders they read, as checkBuilt holds them (alone only when a header
    // of the copy has a conditional directive). <tree>: the headers of the copy's src/.
    Outcome checkCopy(const QString &copyDir, const QStringList &files, const SourceHeaders &tree);

private:
    void hold(const ObjectReads &object);
    QList<ObjectReads> readAll(const QList<Preprocessor::Job> &jobs, QStringList &unreadable);
    Preprocessor::Job headerJob(const ListedHeader &header, const CompileEntry &entry,
                                const QList<Redirect> &redirects) const;
    std::optional<Preprocessor::Job> copyJob(const QString &file, const QString &copySrc,
                                             const QList<Redirect> &redirects) const;
    bool readByItsFolder(const ListedHeader &header) const;
    QList<const ListedHeader *> toReadAlone(const QList<const ListedHeader *> &headers,
                                            bool anyConditional) const;
    void readAlone(const QList<const ListedHeader *> &headers, const QList<Redirect> &redirects);
    void noteCompiledAlone();
    void checkOwnSources(const QList<ObjectReads> &objects, const QSet<QString> &sources);
    QString ownSourceFailure(const ListedHeader &header, const QList<ObjectReads> &objects);
    QString firstReadFailure(const ListedHeader &header, const ObjectReads &object);
    const ListedHeader *listed(const QString &header) const;
    Outcome failures(int expectedObjects) const;

    const BuildListing &build;
    QString src;
    FilePlaces &places;
    Reader reader;

    int objectsRead = 0;
    QSet<QString> heldObjects;
    QSet<QString> toldReads;   // <folder's layer key>|<file shown>: refused once
    QSet<QString> folderReads; // <folder's layer key>|<header relative to src/>
    QSet<QString> readOnTheirOwn;
    QStringList refusals;
    QStringList unreadableFiles;
    QStringList unreadableHeaders;
    QStringList notFirst;
};
