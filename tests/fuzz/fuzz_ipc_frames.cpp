// IPC frame reassembly under arbitrary socket input. The first byte picks how the rest is cut
// into reads; every frame that comes out must be whole (its command's length in its length byte,
// protocol and target 1, a good checksum), the held-back tail must stay below one longest frame,
// and the readers of the control block must stay inside it.

#include "ipc/ControlBlock.h"
#include "ipc/IpcFrameBuffer.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int chunk = 1 + data[0] % 23;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    IpcFrameBuffer buffer;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const IpcFrameBuffer::Result result = buffer.append(stream.mid(at, chunk));
        for (const QByteArray &frame : result.frames) {
            const ControlBlock::Reading reading = ControlBlock::examine(frame);
            if (!reading.whole || reading.length != frame.size() ||
                ControlBlock::lengthOf(ControlBlock::byteAt(frame, ControlBlock::kCommandAt)) !=
                    frame.size() ||
                ControlBlock::byteAt(frame, 1) != ControlBlock::kProtocol ||
                ControlBlock::byteAt(frame, 2) != ControlBlock::kTarget || !ControlBlock::checksumOk(frame))
                std::abort();
            (void)ControlBlock::readSettings(frame);
            (void)ControlBlock::shortAt(frame, ControlBlock::kVideoHeightAt);
        }
        // A fault is reported once, when it begins, and only while skipping.
        if (result.faults.size() > 1 + result.frames.size() ||
            (!result.faults.isEmpty() && result.frames.isEmpty() && !buffer.resynchronising()))
            std::abort();
        if (buffer.pending().size() >= ControlBlock::kMaxLength)
            std::abort();
    }
    // The one-read reader of a block: as long as its length byte says, never longer.
    const QByteArray cut = ControlBlock::cut(stream);
    if (!stream.isEmpty() && cut.size() != static_cast<quint8>(stream.at(0)))
        std::abort();
    (void)ControlBlock::readSettings(cut);
    return 0;
}
