#pragma once
// The HID access the device link needs, behind a small interface: the real implementation
// sits on hidapi (hidraw), tests plug in emulated units through the same interface.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace Hid {

// One entry of an enumeration: what discovery reads of a HID device.
struct DeviceInfo {
    QString path; // opaque, handed back unchanged to HidBackend::openPath
    int vendorId = 0;
    int productId = 0;
    QString productString;
    QString manufacturer;
    QString serialNumber;
};

// One opened HID device. Every call returns at once once non-blocking mode is on.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Switches reads to non-blocking (hidapi's hid_set_nonblocking).
    virtual void setNonBlocking(bool on) = 0;
    // Writes one output report, report id first. Returns the count written, or -1 on failure.
    [[nodiscard]] virtual int write(const QByteArray &report) = 0;
    // Reads one input report of at most maxLength bytes. Returns the bytes (empty when no
    // report is waiting), or std::nullopt on a read error (device gone).
    [[nodiscard]] virtual std::optional<QByteArray> read(int maxLength) = 0;
    // The error text of the last operation: exactly "Success" when it succeeded.
    [[nodiscard]] virtual QString errorText() const = 0;
    // Length of an input report, counting the report-id byte.
    [[nodiscard]] virtual int inputReportLength() const = 0;
    // Closes the device; later calls fail (write -1, read nullopt).
    virtual void close() = 0;
};

// Why an open found no device.
enum class OpenFailure : quint8 {
    None,
    NoPermission, // the node is there, but this user may not open it
    Gone,         // no device at the path any more (pulled while it was being opened)
    NotHid,       // the node opens but refuses the HID requests (its report descriptor)
    Failed,       // any other reason
};

// Enumeration and open. The real backend is hidapi's; tests install an emulator.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    [[nodiscard]] virtual std::vector<DeviceInfo> enumerate() = 0;
    // Opens a device by its enumeration path; nullptr when it cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<HidDevice> openPath(const QString &path) = 0;
    // Why the last openPath() that returned nullptr failed (None before any failed).
    [[nodiscard]] virtual OpenFailure lastOpenFailure() const = 0;
};

} // namespace Hid
