#include "ipc/IpcFrameBuffer.h"

#include "ipc/ControlBlock.h"

IpcFrameBuffer::Result IpcFrameBuffer::append(const QByteArray &data)
{
    Result result;
    mBuffer.append(data);
    qsizetype at = 0;
    while (at < mBuffer.size()) {
        const int length = static_cast<quint8>(mBuffer.at(at));
        if (length < ControlBlock::kMinLength || length > ControlBlock::kMaxLength) {
            result.fault = Fault::BadLength;
            result.faultLength = length;
            mBuffer.clear();
            return result;
        }
        if (mBuffer.size() - at < length)
            break;
        const QByteArray frame = mBuffer.mid(at, length);
        if (!ControlBlock::checksumOk(frame)) {
            result.fault = Fault::BadChecksum;
            result.faultLength = length;
            mBuffer.clear();
            return result;
        }
        result.frames.append(frame);
        at += length;
    }
    mBuffer.remove(0, at);
    return result;
}
