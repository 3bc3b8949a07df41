/*
 * Walks a HID report descriptor item by item and adds up the bits of its input fields per report
 * id. Global items set the size, count and id in force, and each input item then adds size times
 * count to its report's sum. The longest sum, rounded up to bytes plus one, is the result. For
 * example, 75 08 95 40 81 02 sets 8 bits and 64 fields, then declares input: 512 bits, 64 bytes,
 * result 65.
 */
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace Hid {

namespace {

// Item prefix: bits 0-1 size code (0, 1, 2 or 4 bytes), bits 2-3 type, bits 4-7 tag.
constexpr int typeMain = 0;
constexpr int typeGlobal = 1;
constexpr int tagInput = 0x8;       // main
constexpr int tagReportSize = 0x7;  // global, bits per field
constexpr int tagReportId = 0x8;    // global
constexpr int tagReportCount = 0x9; // global, number of fields
constexpr int tagPush = 0xA;        // global
constexpr int tagPop = 0xB;         // global
constexpr std::uint8_t longItemPrefix = 0xFE;

// The largest report hidraw can carry is 16 KiB; anything beyond that is a broken descriptor.
constexpr std::uint64_t maxReportBits = 16384ull * 8;

struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

} // namespace

int inputReportLengthFromDescriptor(std::span<const std::uint8_t> descriptor)
{
    GlobalState global;
    std::vector<GlobalState> stack;
    std::map<std::uint32_t, std::uint64_t> inputBits; // per report id
    std::size_t pos = 0;
    while (pos < descriptor.size()) {
        const std::uint8_t prefix = descriptor[pos];
        if (prefix == longItemPrefix) {
            // Long item: [0xFE][data size][long tag][data]; none of them describe input fields.
            if (pos + 2 >= descriptor.size())
                return 0;
            // Three header bytes plus the data: FE 02 10 AA BB moves on by 5.
            pos += 3 + descriptor[pos + 1];
            if (pos > descriptor.size())
                return 0;
            continue;
        }
        const int sizeCode = prefix & 0x03;
        const std::size_t dataSize = sizeCode == 3 ? 4 : static_cast<std::size_t>(sizeCode);
        if (pos + 1 + dataSize > descriptor.size())
            return 0;
        std::uint32_t data = 0;
        // Item data is little-endian: 96 00 02 gives a report count of 0x0200, or 512.
        for (std::size_t i = 0; i < dataSize; ++i)
            data |= static_cast<std::uint32_t>(descriptor[pos + 1 + i]) << (8 * i);
        // Type and tag must be tested together, since tag 0x8 is Input among main items but Report
        // ID among global ones.
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        pos += 1 + dataSize;

        if (type == typeGlobal) {
            switch (tag) {
            case tagReportSize:
                global.reportSize = data;
                break;
            case tagReportCount:
                global.reportCount = data;
                break;
            case tagReportId:
                global.reportId = data;
                break;
            case tagPush:
                // Saves a copy; the current values stay in force until changed or popped.
                stack.push_back(global);
                break;
            case tagPop:
                if (stack.empty())
                    return 0;
                global = stack.back();
                stack.pop_back();
                break;
            default:
                break;
            }
        } else if (type == typeMain && tag == tagInput) {
            // Widened before multiplying, as two 32-bit factors can overflow 32 bits and slip
            // under the limit below.
            const std::uint64_t bits = static_cast<std::uint64_t>(global.reportSize) * global.reportCount;
            // Starts at 0 for a new id; fields before any Report ID item count under id 0.
            std::uint64_t &sum = inputBits[global.reportId];
            sum += bits;
            if (sum > maxReportBits)
                return 0;
        }
    }
    std::uint64_t longest = 0;
    for (const auto &[id, bits] : inputBits)
        longest = std::max(longest, bits);
    if (longest == 0)
        return 0;
    // Rounds part bytes up: 12 bits take 2 bytes, so the result is 3.
    return static_cast<int>((longest + 7) / 8) + 1;
}

} // namespace Hid
