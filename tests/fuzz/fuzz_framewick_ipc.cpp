// Fuzz target: Framewick's reader of Glintar Control's frames, fed one read. Whatever it makes
// of the bytes must agree with the frame rules: only a frame of the command's full length with a
// good checksum is acted on.
#include "framewick/ipc/GlintarIPC.h"
#include "ipc/ControlBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace fw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const GlintarIPC::Message m = GlintarIPC::decode(bytes);
    using K = GlintarIPC::Message::Kind;
    const bool acts = m.kind == K::Report || m.kind == K::Settings || m.kind == K::Quit;
    if (acts) {
        const QByteArray frame = ControlBlock::cut(bytes);
        if (m.length < ControlBlock::kMinLength || !ControlBlock::checksumOk(frame))
            std::abort();
        if (m.kind == K::Report && m.length < 20)
            std::abort();
        if (m.kind == K::Settings && (m.length < 10 || m.colour > 0xFFFFFFu))
            std::abort();
    }
    return 0;
}
