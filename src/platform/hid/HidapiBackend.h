#pragma once
// The real HID backend: hidapi's hidraw implementation. Every call into hidapi or into the
// hidraw device node lives in this file pair.

#include "platform/hid/HidBackend.h"

namespace Hid {

// Enumerates every HID device hidapi sees and opens them by path. hid_init() is called once, on
// first construction; the library is left initialised for the life of the process.
class HidapiBackend final : public HidBackend {
public:
    HidapiBackend();
    [[nodiscard]] std::vector<DeviceInfo> enumerate() override;
    // Opens the device read/write. The input report length is read from the hidraw node's
    // report descriptor at open time (fallbackInputReportLength when that fails).
    [[nodiscard]] std::unique_ptr<HidDevice> openPath(const QString &path) override;
};

// The input report length of a hidraw node: HIDIOCGRDESCSIZE/HIDIOCGRDESC on the path, summed up
// by inputReportLengthFromDescriptor. fallbackInputReportLength when the node cannot be opened,
// is not hidraw or declares no input report.
[[nodiscard]] int inputReportLengthOfHidraw(const QString &path);

} // namespace Hid
