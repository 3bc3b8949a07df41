#pragma once
// The real HID backend: hidapi's hidraw implementation. Every call into hidapi or into the
// hidraw device node lives in this file pair.

#include "platform/hid/HidBackend.h"

#include <optional>

namespace Hid {

// Enumerates every HID device hidapi sees and opens them by path. hid_init() is called once, on
// first construction; the library is left initialised for the life of the process.
class HidapiBackend final : public HidBackend {
public:
    HidapiBackend();
    [[nodiscard]] std::vector<DeviceInfo> enumerate() override;
    // Opens the device read/write. The input report length is read from the hidraw node's
    // report descriptor before hidapi opens it (fallbackInputReportLength when that fails); a
    // node that does not answer for its descriptor size is refused, as a failed open.
    [[nodiscard]] std::unique_ptr<HidDevice> openPath(const QString &path) override;
};

// The input report length of a hidraw node: HIDIOCGRDESCSIZE/HIDIOCGRDESC on the path, summed up
// by inputReportLengthFromDescriptor; fallbackInputReportLength when the descriptor cannot be
// read or declares no input report. Nothing when the path cannot be opened or does not answer
// HIDIOCGRDESCSIZE: it is not a hidraw node.
[[nodiscard]] std::optional<int> inputReportLengthOfHidraw(const QString &path);

} // namespace Hid
