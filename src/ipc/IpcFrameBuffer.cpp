#include "ipc/IpcFrameBuffer.h"

#include "ipc/ControlBlock.h"

IpcFrameBuffer::Result IpcFrameBuffer::append(const QByteArray &data)
{
    Result result;
    mBuffer.append(data);
    const auto skip = [&](Fault fault, int length) {
        if (!mResynchronising)
            result.faults.append(Skip{fault, length});
        mResynchronising = true;
    };
    qsizetype at = 0;
    while (at < mBuffer.size()) {
        const int length = static_cast<quint8>(mBuffer.at(at));
        if (length < ControlBlock::kMinLength || length > ControlBlock::kMaxLength) {
            skip(Fault::BadLength, length);
            ++at;
            continue;
        }
        // Held back, whether a frame's start or a candidate while skipping: fewer than
        // kMaxLength bytes stay.
        if (mBuffer.size() - at < length)
            break;
        QByteArray frame = mBuffer.mid(at, length);
        if (!ControlBlock::checksumOk(frame)) {
            // The length byte may be the fault (a frame cut short), so the next frame can start
            // inside this one.
            skip(Fault::BadChecksum, length);
            ++at;
            continue;
        }
        result.frames.append(std::move(frame));
        mResynchronising = false;
        at += length;
    }
    mBuffer.remove(0, at);
    return result;
}
