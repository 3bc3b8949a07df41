#include "ipc/IpcFrameBuffer.h"

IpcFrameBuffer::Result IpcFrameBuffer::append(const QByteArray &data)
{
    Result result;
    mBuffer.append(data);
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
            // At a frame boundary this is the next frame's start, and its rest is to come. While
            // skipping it is only a candidate: a whole frame behind it does not wait for it.
            qsizetype next = at + 1;
            if (mResynchronising)
                while (next < bytes.size() && !readingAt(next).whole)
                    ++next;
            if (!mResynchronising || next == bytes.size())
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
