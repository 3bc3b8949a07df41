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
        // Held back, whether a frame's start or a candidate while skipping: fewer than
        // kMaxLength bytes stay.
        if (!here.whole)
            break;
        result.frames.append(mBuffer.mid(at, here.length));
        mResynchronising = false;
        at += here.length;
    }
    mBuffer.remove(0, at);
    return result;
}
