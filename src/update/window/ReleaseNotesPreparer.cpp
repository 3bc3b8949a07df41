#include "update/window/ReleaseNotesPreparer.h"

#include <QCoreApplication>
#include <QThread>

namespace {
ReleaseNotesPreparer *sInstance = nullptr;
// The chunks handed over that the view has not taken yet, at most.
constexpr int kMostInFlight = 2;
} // namespace

ReleaseNotesPreparer &ReleaseNotesPreparer::instance()
{
    if (!sInstance) {
        sInstance = new ReleaseNotesPreparer;
        // The quit waits for the thread (a piece of the work at most), and so does the application
        // object's end where the program never quits through its event loop: post routines run
        // before the GUI's fonts go.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         QCoreApplication::instance(), &ReleaseNotesPreparer::shutDown);
        qAddPostRoutine(&ReleaseNotesPreparer::shutDown);
    }
    return *sInstance;
}

quint64 ReleaseNotesPreparer::start(Job job)
{
    std::lock_guard lock(mMutex);
    ++mGeneration;
    mOwner = job.owner;
    if (mStop)
        return mGeneration;
    mNext = std::move(job);
    if (!mThread) {
        mThread = QThread::create([this] { run(); });
        mThread->start(QThread::LowPriority);
    }
    mWake.notify_all();
    return mGeneration;
}

void ReleaseNotesPreparer::cancel(const void *owner)
{
    std::lock_guard lock(mMutex);
    if (mOwner != owner)
        return;
    ++mGeneration;
    mOwner = nullptr;
    mNext.reset();
    mWake.notify_all();
}

void ReleaseNotesPreparer::taken(quint64 generation)
{
    std::lock_guard lock(mMutex);
    if (generation != mGeneration)
        return;
    mInFlight = std::max(0, mInFlight - 1);
    mWake.notify_all();
}

quint64 ReleaseNotesPreparer::finishedCount()
{
    std::lock_guard lock(mMutex);
    return mFinished;
}

bool ReleaseNotesPreparer::stopped(quint64 generation) const
{
    return mStop || mGeneration != generation;
}

void ReleaseNotesPreparer::shutDown()
{
    ReleaseNotesPreparer *preparer = sInstance;
    if (!preparer)
        return;
    QThread *thread = nullptr;
    {
        std::lock_guard lock(preparer->mMutex);
        preparer->mStop = true;
        preparer->mNext.reset();
        preparer->mWake.notify_all();
        thread = std::exchange(preparer->mThread, nullptr);
    }
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void ReleaseNotesPreparer::run()
{
    for (;;) {
        Job job;
        quint64 generation = 0;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStop || mNext.has_value(); });
            if (mStop)
                return;
            job = std::move(*mNext);
            mNext.reset();
            generation = mGeneration;
            mInFlight = 0;
        }
        const auto cancelled = [this, generation] {
            std::lock_guard lock(mMutex);
            return stopped(generation);
        };
        const auto deliver = [this, generation, &job](ReleaseNotesDocument::Chunk &&chunk) {
            std::unique_lock lock(mMutex);
            if (stopped(generation))
                return false;
            // Under the lock: a view that cancels waits for this hand-over, and is not handed
            // anything after.
            job.deliver(generation, std::move(chunk));
            ++mInFlight;
            mWake.wait(lock, [this, generation] { return stopped(generation) || mInFlight < kMostInFlight; });
            return !stopped(generation);
        };
        ReleaseNotesDocument::prepare(job.page, job.layout, cancelled, deliver);
        job = Job();
        std::lock_guard lock(mMutex);
        ++mFinished;
    }
}
