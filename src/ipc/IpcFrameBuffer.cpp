#include "ipc/IpcFrameBuffer.h"

#include <QDeadlineTimer>

IpcFrameBuffer::IpcFrameBuffer(Clock clock) : mClock(std::move(clock))
{
    if (!mClock)
        mClock = [] { return QDeadlineTimer::current().deadline(); };
}

IpcFrameBuffer::Result IpcFrameBuffer::append(const QByteArray &data)
{
    mBuffer.append(data);
    Result result = take(Candidates::Wait);
    // Only a candidate with a whole header can hold bytes of a frame behind it.
    const bool candidateWaits = mResynchronising && mBuffer.size() > ControlBlock::kCommandAt;
    mWaitFrom = candidateWaits ? mClock() : -1;
    return result;
}

qint64 IpcFrameBuffer::quietWaitLeftMs() const
{
    if (mWaitFrom < 0)
        return -1;
    return qMax<qint64>(0, mWaitFrom + kQuietMs - mClock());
}

IpcFrameBuffer::Result IpcFrameBuffer::endQuietWait()
{
    if (quietWaitLeftMs() != 0)
        return {};
    mWaitFrom = -1;
    return take(Candidates::PassOver);
}

IpcFrameBuffer::Result IpcFrameBuffer::take(Candidates candidates)
{
    Result result;
    const QByteArrayView bytes(mBuffer);
    const auto readingAt = [&bytes](qsizetype offset) { return ControlBlock::examine(bytes.sliced(offset)); };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ControlBlock::Reading here = readingAt(at);
        if (here.fault != Fault::None) {
            if (!mResynchronising)
                result.faults.append(Skip{here.fault, here.length, here.command});
            mResynchronising = true;
            // The length byte may be the fault (a frame cut short), so the next frame can start
            // inside this one.
            ++at;
            continue;
        }
        if (!here.whole) {
            // At a frame boundary this is the next frame's start, and its rest is to come; while
            // skipping, a candidate that waits the same until its quiet time has passed.
            if (!mResynchronising || candidates == Candidates::Wait)
                break;
            qsizetype next = at + 1;
            while (next < bytes.size() && !readingAt(next).whole)
                ++next;
            if (next == bytes.size())
                break; // fewer than kMaxLength bytes stay
            at = next;
            continue;
        }
        result.frames.append(mBuffer.mid(at, here.length));
        mResynchronising = false;
        at += here.length;
    }
    mBuffer.remove(0, at);
    return result;
}
