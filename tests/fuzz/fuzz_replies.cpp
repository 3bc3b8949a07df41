// Every reply decoder on an arbitrary received frame: each either decodes or says "malformed",
// and what it decodes is bounded by the frame (texts end inside it, a control block is the length
// its frame says).

#include "device/GLReply.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto bounded = [&](const QString &text) {
        if (text.size() >= frame.size() && !text.isEmpty())
            std::abort();
    };
    using namespace GLReply;
    (void)decodeSystemInfo(frame);
    (void)decodeMenuCount(frame);
    (void)decodeSRecordAck(frame);
    (void)decodeModuleSubCode(frame);
    if (const auto d = decodeHeader(frame))
        bounded(d->modelNumber + d->modelName + d->name);
    if (const auto d = decodeVersion(frame))
        bounded(d->swVersion + d->hwVersion + d->serialNumber + d->fourth);
    if (const auto d = decodeMenuHeader(frame)) {
        if (d->entries.size() > 255)
            std::abort();
        bounded(d->menuName);
    }
    if (const auto d = decodeControlDef(frame))
        bounded(d->name + d->unitName);
    if (const auto d = decodeValueListItem(frame))
        bounded(d->item);
    (void)decodeValue(frame);
    for (const bool display : {false, true})
        if (const auto d = decodeString(frame, display))
            bounded(d->text);
    if (const auto d = decodeKernelHeader(frame))
        bounded(d->kernelVersion + d->hwVersion + d->serialNumber);
    // The block's bytes lie inside the frame, after its length and its type (61 at most in a
    // report of 64 bytes; the fuzzer's frames may be longer, or shorter than their length says).
    if (const auto d = decodeControlBlock(frame)) {
        if (d->payload.isEmpty() || d->payload.size() > frame.size() - 2)
            std::abort();
    }
    // The module's three slots sit at fixed places; a text without its 0x00 runs on into the
    // next slot, so each is bounded alone.
    if (const auto d = decodeModuleHeader(frame)) {
        bounded(d->serialNumber);
        bounded(d->swVersion);
        bounded(d->hwVersion);
    }
    return 0;
}
