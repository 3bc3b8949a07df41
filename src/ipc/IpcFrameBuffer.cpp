#include "ipc/IpcFrameBuffer.h"

#include "ipc/ControlBlock.h"

IpcFrameBuffer::Result IpcFrameBuffer::append(const QByteArray &data)
{
    Result result;
    buffer.append(data);
    qsizetype at = 0;
    while (at < buffer.size()) {
        const int length = static_cast<quint8>(buffer.at(at));
        if (length < ControlBlock::kMinLength || length > ControlBlock::kMaxLength) {
            result.fault = Fault::BadLength;
            result.faultLength = length;
            buffer.clear();
            return result;
        }
        if (buffer.size() - at < length)
            break;
        const QByteArray frame = buffer.mid(at, length);
        if (!ControlBlock::checksumOk(frame)) {
            result.fault = Fault::BadChecksum;
            result.faultLength = length;
            buffer.clear();
            return result;
        }
        result.frames.append(frame);
        at += length;
    }
    buffer.remove(0, at);
    return result;
}
