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
    // From the error of the failed system call: a refused open is NoPermission, a path with no
    // device Gone, a node that refuses HIDIOCGRDESCSIZE NotHid.
    [[nodiscard]] OpenFailure lastOpenFailure() const override { return mLastFailure; }

private:
    OpenFailure mLastFailure = OpenFailure::None;
};

// What looking at a hidraw node finds: its input report length (HIDIOCGRDESCSIZE/HIDIOCGRDESC
// on the path, summed up by inputReportLengthFromDescriptor; fallbackInputReportLength when the
// descriptor cannot be read or declares no input report), or, when the path cannot be opened
// or does not answer HIDIOCGRDESCSIZE (it is not a hidraw node), none and why.
struct HidrawProbe {
    std::optional<int> inputLength;
    OpenFailure failure = OpenFailure::None;
};
[[nodiscard]] HidrawProbe probeHidraw(const QString &path);

} // namespace Hid
