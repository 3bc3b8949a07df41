#pragma once
// Runs preprocessor commands side by side, each with a time limit, and keeps what each printed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Preprocessor {

struct Job {
    QString object;      // the object the reads are placed and named by
    QString name;        // the file of src/ read, for messages
    QString directory;   // where the command runs
    QStringList command; // the program first
};

struct Result {
    bool ran = false;  // it ran and exited 0
    QByteArray output; // what it printed (the files it read, in make's form)
    QString errors;    // what it printed on its error output, or why it did not run
};

// Runs every job, up to <parallel> at once, each stopped after <timeoutMs>; the results in the
// order of the jobs.
QList<Result> runSideBySide(const QList<Job> &jobs, int parallel, int timeoutMs);

} // namespace Preprocessor
