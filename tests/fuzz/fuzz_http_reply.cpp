// Fuzz target: the reader of the bug report service's reply, fed the input split in two at a
// point taken from its first byte, then the close. What it keeps stays within its bounds, and
// after the close the reply is whole or refused.
#include "bugreport/HttpReplyReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    constexpr qsizetype kBody = 64;
    HttpReplyReader reader(kBody);
    reader.take(QByteArrayView(bytes).first(split));
    reader.take(QByteArrayView(bytes).sliced(split));
    const HttpReplyReader::State state = reader.closed();
    if (state != HttpReplyReader::State::Whole && state != HttpReplyReader::State::Refused)
        std::abort();
    if (reader.body().size() > kBody || reader.headers().size() > HttpReplyReader::kMaxHeadBytes)
        std::abort();
    return 0;
}
