// Fuzz target: Framewick's reader of Glintar Control's frames. The first byte picks how the rest
// is cut into reads; the reads go through the reassembly Framewick's listener uses, and whatever
// the reader makes of each frame must agree with the frame rules: only a frame of its command's
// length, protocol and target 1 and a good checksum is acted on.
#include "framewick/ipc/GlintarIPC.h"
#include "ipc/ControlBlock.h"
#include "ipc/IpcFrameBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace fw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int chunk = 1 + data[0] % 23;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    using K = GlintarIPC::Message::Kind;
    IpcFrameBuffer buffer;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        for (const QByteArray &frame : buffer.append(stream.mid(at, chunk)).frames) {
            const GlintarIPC::Message m = GlintarIPC::decode(frame);
            const bool acts = m.kind == K::Report || m.kind == K::Settings || m.kind == K::Quit;
            if (!acts)
                continue;
            if (m.length != frame.size() || !ControlBlock::examine(frame).whole ||
                ControlBlock::lengthOf(m.command) != frame.size())
                std::abort();
            if (m.kind == K::Report && (m.length < 20 || m.frame != frame))
                std::abort();
            if (m.kind == K::Settings && (m.length < 10 || m.colour > 0xFFFFFFu))
                std::abort();
        }
    }
    return 0;
}
