#pragma once
// The one thread that makes release-notes pages ready for their views (ReleaseNotesDocument).
// At most one page is made at a time: a newer page, a view gone or the program's quit stop the
// page being made at its next piece of work, and what was made for it is freed. A chunk is handed
// over only when the view has taken all but one of those before it, so what waits for the view
// stays small. The start-up object makes one for the program and hands it to the update window;
// the thread ends with the quit, or as the preparer goes, before anything it uses goes. Made,
// used and destroyed on the GUI thread.

#include "update/window/ReleaseNotesDocument.h"

#include <QByteArray>
#include <QMetaObject>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QThread;

class ReleaseNotesPreparer final {
public:
    // Called on the GUI thread, without the preparer's lock, with each chunk of a page while the
    // page is still the one asked for; it may start or cancel pages.
    using Take = std::function<void(quint64 generation, ReleaseNotesDocument::Chunk &&chunk)>;
    struct Job {
        QByteArray page;
        ReleaseNotesDocument::Layout layout;
        const void *owner = nullptr; // the view the page is for
        Take take;
    };

    ReleaseNotesPreparer();
    // Stops the thread and waits for it (a piece of the work at most).
    ~ReleaseNotesPreparer();
    ReleaseNotesPreparer(const ReleaseNotesPreparer &) = delete;
    ReleaseNotesPreparer &operator=(const ReleaseNotesPreparer &) = delete;

    // Makes a page ready in place of any other; the page's generation, which its chunks carry.
    quint64 start(Job job);
    // Stops the page being made for owner, if any; after it, owner's take is not called again.
    void cancel(const void *owner);
    // How many pages were made to their end or stopped since the start, for tests.
    [[nodiscard]] quint64 finishedCount();
    // How many times a chunk's layout on the preparer's thread its view's append was seen to take.
    [[nodiscard]] double viewFactor();

    // Stops the thread and waits for it; no page is made after. What the quit does.
    void shutDown();

private:
    void run();
    [[nodiscard]] bool stopped(quint64 generation) const;
    [[nodiscard]] bool deliver(quint64 generation, ReleaseNotesDocument::Chunk &&chunk);
    // On the GUI thread: a chunk handed over reaches its view if its page is still wanted.
    void handOver(quint64 generation, ReleaseNotesDocument::Chunk &&chunk);

    std::mutex mMutex;
    std::condition_variable mWake;
    std::optional<Job> mNext;
    quint64 mGeneration = 0; // of the page asked for last
    const void *mOwner = nullptr;
    bool mStop = false;
    int mInFlight = 0; // chunks handed over that the view has not taken
    quint64 mFinished = 0;
    double mViewFactor = ReleaseNotesDocument::kFirstViewFactor;
    // The view's last appends, each in what the chunk's layout took here.
    std::array<double, 3> mSeen{ReleaseNotesDocument::kFirstViewFactor,
                                ReleaseNotesDocument::kFirstViewFactor,
                                ReleaseNotesDocument::kFirstViewFactor};
    QThread *mThread = nullptr;
    // The take of the page asked for last; the GUI thread's alone.
    Take mTake;
    // Lives on the GUI thread, as long as the preparer: the chunks are posted to it, never to a
    // view that may go meanwhile.
    std::unique_ptr<QObject> mCourier;
    QMetaObject::Connection mQuit;
};
