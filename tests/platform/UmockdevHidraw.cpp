#include "UmockdevHidraw.h"

#include <QString>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace GlintarTest {

namespace {

constexpr const char *hidSysPath =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:15A2:0800.0001";

std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string hex4(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(value) & 0xFFFFu);
    return buffer;
}

// The sysfs tree hidapi walks: hidraw0 -> hid (HID_ID, HID_NAME, HID_UNIQ are all required) ->
// usb_interface -> usb_device (product and manufacturer strings come from here).
std::string deviceTree(const UnitDescription &d, const std::string &descriptor)
{
    const std::string product = d.productString.toStdString();
    std::string t;
    t += "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:15A2:0800.0001/hidraw/hidraw0\n"
         "N: hidraw0\n"
         "E: DEVNAME=/dev/hidraw0\n"
         "E: MAJOR=240\nE: MINOR=0\n"
         "E: SUBSYSTEM=hidraw\n"
         "A: dev=240:0\\n\n"
         "L: device=../../../0003:15A2:0800.0001\n\n";
    t += "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:15A2:0800.0001\n"
         "E: DRIVER=hid-generic\n"
         "E: HID_ID=0003:" +
         hex4(d.vendorId) + ":" + hex4(d.productId) +
         "\n"
         "E: HID_NAME=" +
         product +
         "\n"
         "E: HID_UNIQ=" +
         d.serialNumber.toStdString() +
         "\n"
         "E: SUBSYSTEM=hid\n"
         "H: report_descriptor=" +
         hexOf(descriptor) + "\n\n";
    t += "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0\n"
         "E: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\n"
         "A: bInterfaceNumber=00\\n\n\n";
    t += "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
         "E: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\n"
         "A: bcdDevice=0100\\n\n"
         "A: manufacturer=" +
         d.manufacturer.toStdString() +
         "\\n\n"
         "A: product=" +
         product + "\\n\n";
    return t;
}

} // namespace

std::string unitReportDescriptor(int inputReportLength)
{
    const int inputBytes = std::clamp(inputReportLength - 1, 1, 4096);
    const unsigned char bytes[] = {0x06,
                                   0x00,
                                   0xFF, // usage page: vendor 0xFF00
                                   0x09,
                                   0x01, // usage 1
                                   0xA1,
                                   0x01, // collection (application)
                                   0x09,
                                   0x20,
                                   0x15,
                                   0x00,
                                   0x26,
                                   0xFF,
                                   0x00,
                                   0x75,
                                   0x08,
                                   0x96,
                                   static_cast<unsigned char>(inputBytes & 0xFF),
                                   static_cast<unsigned char>(inputBytes >> 8),
                                   0x81,
                                   0x02, // input (data, variable, absolute)
                                   0x09,
                                   0x21,
                                   0x15,
                                   0x00,
                                   0x26,
                                   0xFF,
                                   0x00,
                                   0x75,
                                   0x08,
                                   0x95,
                                   0x40,
                                   0x91,
                                   0x02, // output, 64 bytes
                                   0xC0};
    return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

UmockdevHidraw::UmockdevHidraw()
{
    mTestbed = umockdev_testbed_new(); // only after this does the in-mock test mean anything
    mInMock = umockdev_in_mock_environment();
}

UmockdevHidraw::~UmockdevHidraw()
{
    if (mPlugged && !mUnplugged)
        unplug();
    if (mHandler)
        g_object_unref(mHandler);
    for (GBytes *b : mInputQueue)
        g_bytes_unref(b);
    if (mSlaveFd >= 0)
        ::close(mSlaveFd);
    if (mTestbed)
        g_object_unref(mTestbed); // removes the testbed directory
}

std::string UmockdevHidraw::plug(const UnitDescription &description, bool withDescriptor)
{
    if (!mInMock)
        return "not running under the umockdev preload";
    // Held until the unit is whole: a host that finds the node early waits in a handler for it.
    std::lock_guard guard(mLock);
    if (mPlugged)
        return "one unit per testbed";
    mEmulator = std::make_unique<UnitEmulator>(description, QStringLiteral("/dev/hidraw0"));
    mDescriptor = unitReportDescriptor(description.inputReportLength);
    mDescriptorAnswered = withDescriptor;

    // The handler comes before the node: from its first moment the node answers as hidraw does,
    // never with the ENOTTY of a bare PTY.
    GError *error = nullptr;
    mHandler = umockdev_ioctl_base_new();
    g_signal_connect(mHandler, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(mHandler, "handle-read", G_CALLBACK(onRead), this);
    g_signal_connect(mHandler, "handle-write", G_CALLBACK(onWrite), this);
    if (!umockdev_testbed_attach_ioctl(mTestbed, "/dev/hidraw0", mHandler, &error)) {
        std::string text = error ? error->message : "attach_ioctl failed";
        g_clear_error(&error);
        return text;
    }
    if (!umockdev_testbed_add_from_string(mTestbed, deviceTree(description, mDescriptor).c_str(), &error)) {
        std::string text = error ? error->message : "add_from_string failed";
        g_clear_error(&error);
        return text;
    }
    mMasterFd = umockdev_testbed_get_dev_fd(mTestbed, "/dev/hidraw0");
    if (mMasterFd < 0)
        return "no PTY behind /dev/hidraw0";
    // Our own hold on the slave: without an open slave the master reads EIO, and the doorbell
    // bytes are drained through it.
    mSlaveFd = ::open(ptsname(mMasterFd), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (mSlaveFd < 0)
        return std::string("open PTY slave: ") + std::strerror(errno);
    mPlugged = true;
    return {};
}

int UmockdevHidraw::ioctlCount(unsigned long request) const
{
    std::lock_guard guard(mLock);
    if (request == HIDIOCGRDESCSIZE)
        return mDescriptorSizeCalls;
    if (_IOC_NR(request) == _IOC_NR(HIDIOCGRDESC))
        return mDescriptorCalls;
    return 0;
}

void UmockdevHidraw::queueLocked(GBytes *report)
{
    if (mParkedRead) {
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(mParkedRead);
        gsize size = 0;
        const auto *data = static_cast<const guint8 *>(g_bytes_get_data(report, &size));
        size = std::min<gsize>(size, arg->data_len);
        std::memcpy(arg->data, data, size);
        umockdev_ioctl_client_complete(mParkedRead, static_cast<glong>(size), 0);
        g_clear_object(&mParkedRead);
        g_bytes_unref(report);
        return;
    }
    mInputQueue.push_back(report);
    if (::write(mMasterFd, "", 1) != 1) // doorbell: poll() on the node now says POLLIN
        std::perror("doorbell");
}

void UmockdevHidraw::drainEmulatorLocked()
{
    // The emulator hands out what is due on a read; the node queues it for the host's reads.
    for (;;) {
        std::optional<QByteArray> report = mEmulator->hostRead(4096);
        if (!report || report->isEmpty())
            return;
        queueLocked(g_bytes_new(report->constData(), static_cast<gsize>(report->size())));
    }
}

void UmockdevHidraw::pump()
{
    std::lock_guard guard(mLock);
    if (mPlugged && !mUnplugged)
        drainEmulatorLocked();
}

bool UmockdevHidraw::waitReadable(int timeoutMs)
{
    {
        std::lock_guard guard(mLock);
        if (!mPlugged || mUnplugged || mInputQueue.empty())
            return false;
    }
    // Our slave fd shares the node's input buffer: POLLIN here is what the host's poll() sees.
    pollfd p{mSlaveFd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

void UmockdevHidraw::unplug()
{
    {
        std::lock_guard guard(mLock);
        if (!mPlugged || mUnplugged)
            return;
        mUnplugged = true;
        mEmulator->unplug();
        if (mParkedRead) { // a parked read() fails, as hidraw_read() does
            umockdev_ioctl_client_complete(mParkedRead, -1, EIO);
            g_clear_object(&mParkedRead);
        }
    }
    ::close(mMasterFd); // hangs up every open of the slave: poll() reports POLLHUP
    mMasterFd = -1;
    umockdev_testbed_remove_device(mTestbed, hidSysPath);
}

gboolean UmockdevHidraw::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer selfPointer)
{
    auto *self = static_cast<UmockdevHidraw *>(selfPointer);
    const gulong request = umockdev_ioctl_client_get_request(client);
    if (_IOC_TYPE(request) != 'H')
        return FALSE; // not ours (e.g. the TCGETS of isatty()): umockdev answers ENOTTY
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    GError *error = nullptr;
    std::lock_guard guard(self->mLock);
    if (_IOC_NR(request) == _IOC_NR(HIDIOCGRDESCSIZE)) {
        ++self->mDescriptorSizeCalls;
        UMockdevIoctlData *data = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), &error);
        if (!data) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return TRUE;
        }
        // Without a descriptor hidapi cannot open the node at all, so "no descriptor" only
        // refuses the descriptor itself (size 0), which leaves the length to the fallback.
        *reinterpret_cast<int *>(data->data) =
            self->mDescriptorAnswered ? static_cast<int>(self->mDescriptor.size()) : 0;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (_IOC_NR(request) == _IOC_NR(HIDIOCGRDESC)) {
        ++self->mDescriptorCalls;
        if (!self->mDescriptorAnswered) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        UMockdevIoctlData *data =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error);
        if (!data) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return TRUE;
        }
        auto *r = reinterpret_cast<hidraw_report_descriptor *>(data->data);
        if (r->size > HID_MAX_DESCRIPTOR_SIZE) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        std::memcpy(r->value, self->mDescriptor.data(),
                    std::min<std::size_t>(r->size, self->mDescriptor.size()));
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL); // hidraw's answer to other 'H' numbers
    return TRUE;
}

gboolean UmockdevHidraw::onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer selfPointer)
{
    auto *self = static_cast<UmockdevHidraw *>(selfPointer);
    std::lock_guard guard(self->mLock);
    if (self->mUnplugged) {
        umockdev_ioctl_client_complete(client, -1, EIO);
        return TRUE;
    }
    if (self->mInputQueue.empty()) {
        self->mParkedRead = static_cast<UMockdevIoctlClient *>(g_object_ref(client)); // a blocking read waits
        return TRUE;
    }
    GBytes *report = self->mInputQueue.front();
    self->mInputQueue.pop_front();
    // Take its doorbell byte back out; it may still be in the tty layer's flip buffer.
    pollfd p{self->mSlaveFd, POLLIN, 0};
    char doorbell = 0;
    if (::poll(&p, 1, 1000) != 1 || ::read(self->mSlaveFd, &doorbell, 1) != 1)
        std::perror("drain doorbell");
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    gsize size = 0;
    const auto *data = static_cast<const guint8 *>(g_bytes_get_data(report, &size));
    size = std::min<gsize>(size, arg->data_len); // hidraw cuts a report to the buffer
    std::memcpy(arg->data, data, size);
    umockdev_ioctl_client_complete(client, static_cast<glong>(size), 0);
    g_bytes_unref(report);
    return TRUE;
}

gboolean UmockdevHidraw::onWrite(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer selfPointer)
{
    auto *self = static_cast<UmockdevHidraw *>(selfPointer);
    std::lock_guard guard(self->mLock);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    if (self->mUnplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // One write() is one output report; arg is gone once the call is completed.
    const QByteArray report(reinterpret_cast<const char *>(arg->data), static_cast<qsizetype>(arg->data_len));
    const int written = self->mEmulator->hostWrite(report);
    if (written < 0) {
        umockdev_ioctl_client_complete(client, -1, EPIPE);
        return TRUE;
    }
    umockdev_ioctl_client_complete(client, static_cast<glong>(report.size()), 0);
    self->drainEmulatorLocked();
    return TRUE;
}

} // namespace GlintarTest
