#pragma once
// Reading the one figure the device link needs from a HID report descriptor: how long an input
// report is. hidapi 0.13 does not expose it, so the hidraw backend fetches the descriptor with
// HIDIOCGRDESC and adds up its input items here.

#include <cstdint>
#include <span>

namespace Hid {

// The input report length a HID write must fill when there is no descriptor or it declares no
// input report: one report-id byte plus the 64 data bytes every unit uses.
inline constexpr int fallbackInputReportLength = 65;

// Length in bytes of the longest input report the descriptor declares, counting the report-id
// byte (present on the wire or not: hidapi always takes one in front of a report). Returns 0 when
// the descriptor declares no input item or is malformed (an item running past its end, a report
// size or count that is absurd); callers then use fallbackInputReportLength.
[[nodiscard]] int inputReportLengthFromDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace Hid
