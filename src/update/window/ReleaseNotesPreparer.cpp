#include "update/window/ReleaseNotesPreparer.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace {
// The chunks handed over that the view has not taken yet, at most.
constexpr int kMostInFlight = 2;
// A chunk's layout measured as less than this is taken as this: the view's own work on a chunk
// (its turn of the event loop, its scroll bars) says nothing of what its text costs.
constexpr double kLeastMeasuredMs = 1;
} // namespace

ReleaseNotesPreparer::ReleaseNotesPreparer() : mCourier(std::make_unique<QObject>())
{
    // The quit waits for the thread (a piece of the work at most), before the GUI's fonts go.
    if (QCoreApplication *app = QCoreApplication::instance())
        mQuit = QObject::connect(app, &QCoreApplication::aboutToQuit, mCourier.get(), [this] { shutDown(); });
}

ReleaseNotesPreparer::~ReleaseNotesPreparer()
{
    QObject::disconnect(mQuit);
    shutDown();
}

quint64 ReleaseNotesPreparer::start(Job job)
{
    mTake = std::move(job.take);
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
    mTake = nullptr;
    mWake.notify_all();
}

quint64 ReleaseNotesPreparer::finishedCount()
{
    std::lock_guard lock(mMutex);
    return mFinished;
}

double ReleaseNotesPreparer::viewFactor()
{
    std::lock_guard lock(mMutex);
    return mViewFactor;
}

bool ReleaseNotesPreparer::stopped(quint64 generation) const
{
    return mStop || mGeneration != generation;
}

void ReleaseNotesPreparer::shutDown()
{
    QThread *thread = nullptr;
    {
        std::lock_guard lock(mMutex);
        mStop = true;
        mNext.reset();
        mWake.notify_all();
        thread = std::exchange(mThread, nullptr);
    }
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void ReleaseNotesPreparer::handOver(quint64 generation, ReleaseNotesDocument::Chunk &&chunk)
{
    {
        std::lock_guard lock(mMutex);
        if (stopped(generation))
            return;
    }
    // The generation changes on this thread alone: the page is still wanted while take runs. A
    // copy, for take may ask for another page.
    const Take take = mTake;
    const double measuredMs = std::max(chunk.measuredMs, kLeastMeasuredMs);
    const double before = ReleaseNotesDocument::threadMs();
    take(generation, std::move(chunk));
    // What the view took is what bounds the chunks, as the middle of its last few appends: a
    // view that takes more shrinks them after two, and one hold-up of the machine's does not.
    const double seen = (ReleaseNotesDocument::threadMs() - before) / measuredMs;
    std::lock_guard lock(mMutex);
    std::rotate(mSeen.begin(), mSeen.begin() + 1, mSeen.end());
    mSeen.back() = seen;
    std::array<double, 3> sorted = mSeen;
    std::sort(sorted.begin(), sorted.end());
    mViewFactor = std::max(1.0, sorted[1]);
    if (generation != mGeneration)
        return;
    mInFlight = std::max(0, mInFlight - 1);
    mWake.notify_all();
}

bool ReleaseNotesPreparer::deliver(quint64 generation, ReleaseNotesDocument::Chunk &&chunk)
{
    {
        std::lock_guard lock(mMutex);
        if (stopped(generation))
            return false;
        ++mInFlight;
    }
    QMetaObject::invokeMethod(
        mCourier.get(),
        [this, generation, chunk = std::move(chunk)]() mutable { handOver(generation, std::move(chunk)); },
        Qt::QueuedConnection);
    std::unique_lock lock(mMutex);
    mWake.wait(lock, [this, generation] { return stopped(generation) || mInFlight < kMostInFlight; });
    return !stopped(generation);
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
        const auto factor = [this] { return viewFactor(); };
        ReleaseNotesDocument::prepare(job.page, job.layout, cancelled, factor,
                                      [this, generation](ReleaseNotesDocument::Chunk &&chunk) {
                                          return deliver(generation, std::move(chunk));
                                      });
        job = Job();
        std::lock_guard lock(mMutex);
        ++mFinished;
    }
}
