// Fuzz target: the HTTP control server's request parser, fed the input split in two at a point
// taken from its first byte, then every request it yields routed nowhere.
#include "framewick/http/HTTPRequestParser.h"

#include <cstddef>
#include <cstdint>

using namespace fw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    HTTPRequestParser parser({2048, 4096});
    for (const QByteArray &piece : {bytes.left(split), bytes.mid(split)}) {
        parser.append(piece);
        for (;;) {
            HTTPRequestParser::Result r = parser.next();
            if (r.kind != HTTPRequestParser::Kind::Request)
                break;
            (void)r.context->Variable("top");
            (void)r.context->Cookie("session-id");
        }
    }
    return 0;
}
