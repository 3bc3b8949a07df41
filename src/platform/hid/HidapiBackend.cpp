/*
 * Reaches HID devices through hidapi, but looks at each hidraw node with plain system calls before
 * hidapi may open it. An open runs the probe first, which opens the node on a descriptor of its
 * own, measures the input report and closes it again; only a node that passes goes on to hidapi,
 * and the measured length travels into the device object. Each device read, write or mode switch
 * records its outcome in one error text. Failed opens are sorted by errno into one stored reason,
 * which stays until the next failed open.
 */
#include "platform/hid/HidapiBackend.h"

#include "platform/hid/ReportDescriptor.h"

#include <hidapi.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cwchar>
#include <vector>

namespace Hid {

namespace {

// The failure that the error of a system call on a device node means; otherwise for the rest.
OpenFailure failureOf(int error, OpenFailure otherwise)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return OpenFailure::NoPermission;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return OpenFailure::Gone;
    default:
        // Callers choose what an unlisted error means: ENOTTY from the descriptor request becomes
        // NotHid, while ENODEV there still means Gone.
        return otherwise;
    }
}

QString fromWide(const wchar_t *text)
{
    // hidapi leaves a string null when the device supplies none; that becomes an empty QString.
    return text ? QString::fromWCharArray(text) : QString();
}

// Sole owner of the hidapi handle: copying is deleted because two owners would close the same
// handle twice. A null mDevice means closed, and the calls that need the handle test it first.
class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(hid_device *opened, int reportLength) : mDevice(opened), mInputLength(reportLength) {}
    ~HidapiDevice() override { close(); }
    HidapiDevice(const HidapiDevice &) = delete;
    HidapiDevice &operator=(const HidapiDevice &) = delete;

    void setNonBlocking(bool on) override
    {
        if (!mDevice) {
            fail(QStringLiteral("Device is closed"));
            return;
        }
        if (hid_set_nonblocking(mDevice, on ? 1 : 0) == 0)
            succeed();
        else
            failFromHidapi();
    }

    int write(const QByteArray &report) override
    {
        if (!mDevice) {
            fail(QStringLiteral("Device is closed"));
            return -1;
        }
        const int written = hid_write(mDevice, reinterpret_cast<const unsigned char *>(report.constData()),
                                      static_cast<size_t>(report.size()));
        if (written < 0)
            failFromHidapi();
        else
            succeed();
        return written < 0 ? -1 : written;
    }

    std::optional<QByteArray> read(int maxLength) override
    {
        if (!mDevice) {
            fail(QStringLiteral("Device is closed"));
            return std::nullopt;
        }
        // Answered without asking hidapi: a negative length would turn into a huge size_t in the
        // call below.
        if (maxLength <= 0) {
            succeed();
            return QByteArray();
        }
        QByteArray buffer(maxLength, '\0');
        const int got = hid_read(mDevice, reinterpret_cast<unsigned char *>(buffer.data()),
                                 static_cast<size_t>(maxLength));
        if (got < 0) {
            failFromHidapi();
            return std::nullopt;
        }
        succeed();
        // Cuts the zero padding off. With non-blocking on, got is 0 when no report waits, so the
        // result is an empty array, distinct from the nullopt of a failed read.
        buffer.truncate(got);
        return buffer;
    }

    QString errorText() const override { return mLastError; }
    int inputReportLength() const override { return mInputLength; }

    void close() override
    {
        if (mDevice) {
            hid_close(mDevice);
            mDevice = nullptr; // no dangling handle after close
        }
    }

private:
    void succeed() { mLastError = QStringLiteral("Success"); }
    void fail(const QString &text) { mLastError = text; }
    // hidapi 0.13 can leave its error text at "Success" (or unset) after a failed call; a failure
    // must never read as success to the link, which takes exactly "Success" as "no error".
    void failFromHidapi()
    {
        QString text = fromWide(hid_error(mDevice));
        if (text.isEmpty() || text == QLatin1String("Success"))
            text = QStringLiteral("HID operation failed");
        mLastError = text;
    }

    hid_device *mDevice;
    int mInputLength;
    QString mLastError = QStringLiteral("Success");
};

} // namespace

HidrawProbe probeHidraw(const QString &path)
{
    const QByteArray native = path.toLocal8Bit();
    // Non-blocking: whatever stands at the path, looking at it must not wait (a pipe, a tty).
    const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {std::nullopt, failureOf(errno, OpenFailure::Failed)};
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) != 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return {std::nullopt, failureOf(error, OpenFailure::NotHid)};
    }
    int length = 0;
    // The span below covers size bytes of descriptor.value, so a size beyond that array must not
    // get through. A skipped or failed fetch leaves length at 0.
    if (size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor descriptor{};
        // The kernel reads this field to learn how many descriptor bytes to copy out.
        descriptor.size = static_cast<__u32>(size);
        if (::ioctl(fd, HIDIOCGRDESC, &descriptor) == 0)
            length = inputReportLengthFromDescriptor(
                std::span<const std::uint8_t>(descriptor.value, static_cast<std::size_t>(size)));
    }
    ::close(fd);
    // An unusable descriptor is no reason to refuse the node: a length of 0 is replaced by 65 and
    // the open goes ahead.
    return {length > 0 ? length : fallbackInputReportLength, OpenFailure::None};
}

HidapiBackend::HidapiBackend()
{
    // A function-local static, so hid_init() runs for the first backend constructed and later ones
    // skip it.
    static const bool initialised = hid_init() == 0;
    (void)initialised;
}

std::vector<DeviceInfo> HidapiBackend::enumerate()
{
    std::vector<DeviceInfo> found;
    // Zero for vendor and product matches every device.
    hid_device_info *all = hid_enumerate(0, 0);
    for (const hid_device_info *d = all; d; d = d->next) {
        if (!d->path)
            continue;
        DeviceInfo info;
        info.path = QString::fromLocal8Bit(d->path);
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.productString = fromWide(d->product_string);
        info.manufacturer = fromWide(d->manufacturer_string);
        info.serialNumber = fromWide(d->serial_number);
        found.push_back(std::move(info));
    }
    // The strings were copied into DeviceInfo above, so nothing in found points into the freed
    // list.
    hid_free_enumeration(all);
    return found;
}

std::unique_ptr<HidDevice> HidapiBackend::openPath(const QString &path)
{
    // hidapi up to 0.13 frees its device when the node refuses HIDIOCGRDESCSIZE and then writes
    // its error text into the freed block: such a node never reaches hid_open_path.
    const HidrawProbe probe = probeHidraw(path);
    if (!probe.inputLength) {
        mLastFailure = probe.failure;
        return nullptr;
    }
    const QByteArray native = path.toLocal8Bit();
    // Cleared so that an error left from an earlier call is not taken for the reason of this open;
    // if it is still 0 afterwards, the result is Failed.
    errno = 0;
    hid_device *device = hid_open_path(native.constData());
    if (!device) {
        mLastFailure = failureOf(errno, OpenFailure::Failed);
        return nullptr;
    }
    return std::make_unique<HidapiDevice>(device, *probe.inputLength);
}

} // namespace Hid
