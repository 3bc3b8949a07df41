#pragma once
// The one thread that makes release-notes pages ready for their views (ReleaseNotesDocument).
// At most one page is made at a time: a newer page, a view gone or the program's quit stop the
// page being made at its next piece of work, and what was made for it is freed. A chunk is handed
// over only when the view has taken all but one of those before it, so what waits for the view
// stays small. The thread ends with the quit (or, where there is none, as the application object
// goes), before anything it uses goes.

#include "update/window/ReleaseNotesDocument.h"

#include <QByteArray>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class QThread;

class ReleaseNotesPreparer final {
public:
    // Called on the preparer's thread with each chunk, while the page is still wanted: it posts the
    // chunk to the view.
    using Deliver = std::function<void(quint64 generation, ReleaseNotesDocument::Chunk &&chunk)>;
    struct Job {
        QByteArray page;
        ReleaseNotesDocument::Layout layout;
        const void *owner = nullptr; // the view the page is for
        Deliver deliver;
    };

    static ReleaseNotesPreparer &instance();
    // Makes a page ready in place of any other; the page's generation, which its chunks carry.
    quint64 start(Job job);
    // Stops the page being made for owner, if any; after it, owner's deliver is not called again.
    void cancel(const void *owner);
    // The view has appended a chunk of generation.
    void taken(quint64 generation);
    // How many pages were made to their end or stopped since the start, for tests.
    [[nodiscard]] quint64 finishedCount();

    // Stops the thread and waits for it; no page is made after.
    static void shutDown();

private:
    ReleaseNotesPreparer() = default;
    void run();
    [[nodiscard]] bool stopped(quint64 generation) const;

    std::mutex mMutex;
    std::condition_variable mWake;
    std::optional<Job> mNext;
    quint64 mGeneration = 0; // of the page asked for last
    const void *mOwner = nullptr;
    bool mStop = false;
    int mInFlight = 0; // chunks handed over that the view has not taken
    quint64 mFinished = 0;
    QThread *mThread = nullptr;
};
