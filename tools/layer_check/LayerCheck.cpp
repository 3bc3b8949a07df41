/*
 * Judges what objects read by the layer rules and gathers the complaints into one report. Reads
 * from a deps log and reads from preprocessor runs both pass through hold(), which counts the
 * object, records which headers its folder read and notes refusals. Those records decide which
 * headers still need a run of their own, so the objects must be held before toReadAlone() is
 * asked, and failures() comes last. The counts and lists are never reset, so a second check on the
 * same instance would add to the first.
 */
#include "LayerCheck.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString program = QStringLiteral("glintar-layer-check: ");

QString section(const QString &title, const QStringList &lines)
{
    return program + title + QStringLiteral(":\n  ") + lines.join(QStringLiteral("\n  "));
}

Outcome failed(const QString &title, const QStringList &lines)
{
    return {false, section(title, lines)};
}

} // namespace

// The listing and the places are kept by reference and must outlive the check. The source path is
// cleaned because file names are joined to it with a slash: a trailing one would give
// src//core/a.cpp, which is not the same string as src/core/a.cpp in a lookup.
LayerCheck::LayerCheck(const BuildListing &listing, const QString &srcDir, FilePlaces &filePlaces,
                       Reader read)
    : build(listing), src(QDir::cleanPath(srcDir)), places(filePlaces), reader(std::move(read))
{
}

QStringList LayerCheck::objectsOfSrc() const
{
    QStringList objects;
    for (const CompileEntry &entry : build.database.entries()) {
        if (entry.output.startsWith(QLatin1String("src/")))
            objects.append(entry.output);
    }
    // checkBuilt() takes the size of this list as the number of objects to expect, so an output
    // that the database names twice must count once.
    objects.removeDuplicates();
    return objects;
}

// Takes in one object's reads. Objects outside src/ are dropped without being counted, so a caller
// that expects them in the total gets a count failure.
void LayerCheck::hold(const ObjectReads &object)
{
    if (!object.object.startsWith(QLatin1String("src/")))
        return;
    ++objectsRead;
    heldObjects.insert(object.object);
    const QString from = places.objectLayer(object.object);
    for (const QString &read : object.reads) {
        const Place &to = places.place(read);
        // Recorded before the rules are asked, since this tells who read the header, not whether
        // it may. An object of layer core that reads core/a.h leaves the key core|core/a.h, which
        // readByItsFolder() looks up.
        if (!to.header.isEmpty())
            folderReads.insert(from + QLatin1Char('|') + to.header);
        // Only refused pairs enter toldReads. If ten objects of one folder read the same forbidden
        // file, the report names the first of them and the other nine stop here.
        if (from.isEmpty() || !to.checked || toldReads.contains(from + QLatin1Char('|') + to.shown))
            continue;
        const QString why = places.rules().refusal(from, to.layer, to.top);
        if (!why.isEmpty()) {
            toldReads.insert(from + QLatin1Char('|') + to.shown);
            refusals.append(QStringLiteral("%1 (%2) reads %3: %4").arg(from, object.object, to.shown, why));
        }
    }
}

// Runs the jobs and holds what each one read. A job that did not run goes to <unreadable> and is
// not held, so it also shows up as a shortfall in the object count. The objects returned are those
// held, which may be fewer than the jobs.
QList<ObjectReads> LayerCheck::readAll(const QList<Preprocessor::Job> &jobs, QStringList &unreadable)
{
    const QList<Preprocessor::Result> results = reader(jobs);
    QList<ObjectReads> objects;
    // Results are matched to jobs by position alone, so the reader must return one result for each
    // job, in the same order.
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const Preprocessor::Job &job = jobs[i];
        if (!results[i].ran) {
            unreadable.append(job.name + QStringLiteral(": ") + results[i].errors);
            continue;
        }
        ObjectReads object{job.object, {}};
        QStringList missing;
        const QDir directory(job.directory);
        for (const QString &read : DepsText::readMake(results[i].output)) {
            // A header that did not resolve is named as its include spelled it (-MG).
            if (QFileInfo(read).isRelative() && !directory.exists(read))
                missing.append(read);
            else
                object.reads.append(directory.absoluteFilePath(read));
        }
        // An object with unresolved includes is still held with the reads that did resolve, so
        // refusals among those are reported in the same run.
        if (!missing.isEmpty())
            unreadable.append(job.name + QStringLiteral(": does not resolve ") +
                              missing.join(QStringLiteral(", ")));
        hold(object);
        objects.append(object);
    }
    return objects;
}

// Borrows the command of some compile of the header's library and swaps in the generated source.
// The job carries the header's own object path, not the output of the borrowed entry, so that its
// reads are placed and counted as the header's.
Preprocessor::Job LayerCheck::headerJob(const ListedHeader &header, const CompileEntry &entry,
                                        const QList<Redirect> &redirects) const
{
    return {header.object(), header.header, entry.directory,
            CompileDatabase::preprocessCommand(entry, header.source, redirects)};
}

// Builds the job that reads one file of the copy. A listed header goes through its generated
// source; when its library has no entry the result is empty, without trying the header as a source
// file.
std::optional<Preprocessor::Job> LayerCheck::copyJob(const QString &file, const QString &copySrc,
                                                     const QList<Redirect> &redirects) const
{
    if (const ListedHeader *header = listed(file)) {
        const CompileEntry *entry = build.database.ofLibrary(header->libraryFolder, header->library);
        if (entry)
            return headerJob(*header, *entry, redirects);
    } else if (const CompileEntry *entry = build.database.compilingInBatch(src + QLatin1Char('/') + file)) {
        // The database is searched by the path in the build's src/, but the command is given the
        // path in the copy. The object name stays the build's, so the file keeps its layer.
        return Preprocessor::Job{
            entry->output, file, entry->directory,
            CompileDatabase::preprocessCommand(*entry, copySrc + QLatin1Char('/') + file, redirects)};
    }
    return std::nullopt;
}

const ListedHeader *LayerCheck::listed(const QString &header) const
{
    for (const ListedHeader &candidate : build.headers) {
        if (candidate.header == header)
            return &candidate;
    }
    return nullptr;
}

// Picks the headers whose reads are not yet known. Take three headers, one read by its folder, one
// already read on its own and one neither: without conditionals only the third is left, with them
// the first is left too.
QList<const ListedHeader *> LayerCheck::toReadAlone(const QList<const ListedHeader *> &headers,
                                                    bool anyConditional) const
{
    QList<const ListedHeader *> alone;
    for (const ListedHeader *header : headers) {
        const bool byFolder = !anyConditional && readByItsFolder(*header);
        if (!byFolder && !readOnTheirOwn.contains(header->header))
            alone.append(header);
    }
    return alone;
}

// The layer comes from the path of an object that need not exist. It goes through the same
// objectLayer() as in hold(), so both sides spell the key alike.
bool LayerCheck::readByItsFolder(const ListedHeader &header) const
{
    return folderReads.contains(places.objectLayer(header.object()) + QLatin1Char('|') + header.header);
}

// Reads the given headers one by one through their libraries' commands. A header whose library has
// no entry gets a message and no job; as the callers count it among the expected objects, the
// total falls short too.
void LayerCheck::readAlone(const QList<const ListedHeader *> &headers, const QList<Redirect> &redirects)
{
    QList<Preprocessor::Job> jobs;
    for (const ListedHeader *header : headers) {
        if (const CompileEntry *entry = build.database.ofLibrary(header->libraryFolder, header->library))
            jobs.append(headerJob(*header, *entry, redirects));
        else
            unreadableHeaders.append(
                QStringLiteral("%1: the compile database compiles nothing of %2, its library")
                    .arg(header->header, header->library));
    }
    readAll(jobs, unreadableHeaders);
}

void LayerCheck::checkOwnSources(const QList<ObjectReads> &objects, const QSet<QString> &sources)
{
    for (const ListedHeader &header : build.headers) {
        // The set from checkBuilt() also holds the empty name of headers without an own source, so
        // emptiness has to be tested apart from membership.
        if (header.ownSource.isEmpty() || !sources.contains(header.ownSource))
            continue;
        const QString failure = ownSourceFailure(header, objects);
        if (!failure.isEmpty())
            notFirst.append(header.header + QStringLiteral(": ") + failure);
    }
}

QString LayerCheck::ownSourceFailure(const ListedHeader &header, const QList<ObjectReads> &objects)
{
    const CompileEntry *entry = build.database.compiling(src + QLatin1Char('/') + header.ownSource);
    if (!entry)
        return QStringLiteral("its own source %1 is not compiled on its own").arg(header.ownSource);
    for (const ObjectReads &object : objects) {
        if (object.object == entry->output)
            return firstReadFailure(header, object);
    }
    return {}; // not read here; a built tree's deps log names every object
}

// Tells why the object does not show the header being read first, or returns an empty string when
// it does. With the reads ignore.txt, core/a.cpp, core/a.h and the own source core/a.cpp, the
// search stops at 1 and the read at 2 is compared with the header.
QString LayerCheck::firstReadFailure(const ListedHeader &header, const ObjectReads &object)
{
    // The compiler's own inputs (a sanitizer's ignore list) come before the source.
    qsizetype at = 0;
    while (at < object.reads.size() && places.place(object.reads[at]).header != header.ownSource)
        ++at;
    // Covers two cases: the source is the last read, or it is not among the reads at all and the
    // search ran to the end.
    if (at + 1 >= object.reads.size())
        return QStringLiteral("%1 reads nothing after its source").arg(object.object);
    const QString &first = object.reads[at + 1];
    const Place &place = places.place(first);
    if (place.header == header.header)
        return {};
    return QStringLiteral("%1 reads %2 before it")
        .arg(object.object, place.shown.isEmpty() ? first : place.shown);
}

// Puts all findings into one text and passes only when there are none. The count guards against
// objects that silently went missing: with 10 objects and 2 headers read alone, one failed run
// leaves 11 of the 12.
Outcome LayerCheck::failures(int expectedObjects) const
{
    QStringList sections;
    if (!unreadableFiles.isEmpty())
        sections.append(
            section(QStringLiteral("files of src/ whose includes cannot be read"), unreadableFiles));
    if (!unreadableHeaders.isEmpty())
        sections.append(section(QStringLiteral("headers of src/ whose includes cannot be read on their own"),
                                unreadableHeaders));
    if (objectsRead != expectedObjects)
        sections.append(
            program +
            QStringLiteral("%1 of the %2 objects of src/ read").arg(objectsRead).arg(expectedObjects));
    if (!notFirst.isEmpty())
        sections.append(
            section(QStringLiteral("headers of src/ left to their own source's compile, which does "
                                   "not read them first (so they are not compiled alone)"),
                    notFirst));
    if (!refusals.isEmpty())
        sections.append(
            section(QStringLiteral("%1 header(s) read against the layers").arg(refusals.size()), refusals));
    return {sections.isEmpty(), sections.join(QLatin1Char('\n'))};
}

// Refuses stale input before holding anything: no objects, objects not built, or headers the
// listing does not know would make the later result incomplete. After that the order matters, as
// each step uses what the one before recorded.
Outcome LayerCheck::checkBuilt(const DepsText::NinjaDeps &deps, const SourceHeaders &tree)
{
    const QStringList objects = objectsOfSrc();
    if (objects.isEmpty())
        return {false, program + build.buildDir + QStringLiteral(" names no object of src/")};
    if (!deps.unbuilt.isEmpty())
        return failed(QStringLiteral("objects of src/ not built yet (build everything first)"), deps.unbuilt);
    // Starts with the headers found on disk and strikes out the listed ones; what remains was not
    // known to the build.
    QSet<QString> unlisted(tree.headers.cbegin(), tree.headers.cend());
    QSet<QString> ownSources;
    QList<const ListedHeader *> headers;
    for (const ListedHeader &header : build.headers) {
        unlisted.remove(header.header);
        ownSources.insert(header.ownSource);
        // Points into the listing's own list, which must stay unchanged while these pointers are
        // in use.
        headers.append(&header);
    }
    if (!unlisted.isEmpty()) {
        QStringList names = unlisted.values();
        // A set has no fixed order, so sorting keeps the message the same from run to run.
        names.sort();
        return failed(QStringLiteral("headers of src/ the build does not list (build again first)"), names);
    }
    for (const ObjectReads &object : deps.objects)
        hold(object);
    // Needs the held objects from the loop above and must come before toReadAlone(), which would
    // otherwise ask for headers again that the build compiled alone.
    noteCompiledAlone();
    checkOwnSources(deps.objects, ownSources);
    const QList<const ListedHeader *> alone = toReadAlone(headers, tree.anyConditional);
    readAlone(alone, {});
    const Outcome outcome = failures(int(objects.size() + alone.size()));
    if (!outcome.passed)
        return outcome;
    // With 40 headers of which 6 were read alone, the last figure is the remainder, 34. It
    // includes headers whose generated source the build compiled.
    return {true,
            QStringLiteral("Layers: the headers of %1 objects and all %2 headers of src/ checked (%3 read on "
                           "their own, %4 by objects of their own folders), none against the layers")
                .arg(objects.size())
                .arg(headers.size())
                .arg(alone.size())
                .arg(headers.size() - alone.size())};
}

// An entry in the database is not enough: its object must have been held, or the header's reads
// would be taken as known without having been judged.
void LayerCheck::noteCompiledAlone()
{
    for (const ListedHeader &header : build.headers) {
        const CompileEntry *alone = build.database.compiling(header.source);
        if (alone && heldObjects.contains(alone->output))
            readOnTheirOwn.insert(header.header);
    }
}

// Reads the given files in the copy with the build's commands, then the headers of their folders
// that those files read. The first file without a command ends the check before any job runs.
Outcome LayerCheck::checkCopy(const QString &copyDir, const QStringList &files, const SourceHeaders &tree)
{
    const QString copySrc = copyDir + QStringLiteral("/src");
    // Paths below the build's src/ and generated/ are to be replaced by those of the copy in the
    // commands, so that includes are looked up there.
    const QList<Redirect> redirects = {
        {src, copySrc},
        {build.buildDir + QStringLiteral("/generated"), copyDir + QStringLiteral("/generated")}};
    QList<Preprocessor::Job> jobs;
    for (const QString &file : files) {
        const auto job = copyJob(file, copySrc, redirects);
        if (!job)
            return {false, program + QStringLiteral("the compile database of %1 does not compile %2")
                                         .arg(build.buildDir, file)};
        jobs.append(*job);
        // Its job here is already a reading on its own. Should that job fail, the header is not
        // tried again and the failure stands under the unreadable files.
        if (listed(file))
            readOnTheirOwn.insert(file);
    }
    const QList<ObjectReads> objects = readAll(jobs, unreadableFiles);
    checkOwnSources(objects, QSet<QString>(files.cbegin(), files.cend()));
    QList<const ListedHeader *> headers;
    // The folder records now come from the given files only, so this picks headers these files
    // touched and leaves the rest of the listing out.
    for (const ListedHeader &header : build.headers) {
        if (files.contains(header.header) || readByItsFolder(header))
            headers.append(&header);
    }
    // Without conditionals this list comes out empty, since each header picked above is either one
    // of the files or read by its folder.
    const QList<const ListedHeader *> alone = toReadAlone(headers, tree.anyConditional);
    readAlone(alone, redirects);
    const Outcome outcome = failures(int(files.size() + alone.size()));
    if (!outcome.passed)
        return outcome;
    return {true,
            QStringLiteral(
                "Layers: the headers of %1 files of the copy and the %2 headers of their folders they read "
                "checked (%3 read on their own, %4 by objects of their own folders), none against "
                "the layers")
                .arg(files.size())
                .arg(headers.size())
                .arg(alone.size())
                .arg(headers.size() - alone.size())};
}
