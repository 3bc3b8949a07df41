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
    testbed = umockdev_testbed_new(); // only after this does the in-mock test mean anything
    inMock = umockdev_in_mock_environment();
}

UmockdevHidraw::~UmockdevHidraw()
{
    if (plugged && !unplugged)
        unplug();
    if (handler)
        g_object_unref(handler);
    for (GBytes *b : inputQueue)
        g_bytes_unref(b);
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (testbed)
        g_object_unref(testbed); // removes the testbed directory
}

std::string UmockdevHidraw::plug(const UnitDescription &description, bool withDescriptor)
{
    if (!inMock)
        return "not running under the umockdev preload";
    if (plugged)
        return "one unit per testbed";
    emulator = std::make_unique<UnitEmulator>(description, QStringLiteral("/dev/hidraw0"));
    descriptor = unitReportDescriptor(description.inputReportLength);
    descriptorAnswered = withDescriptor;

    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, deviceTree(description, descriptor).c_str(), &error)) {
        std::string text = error ? error->message : "add_from_string failed";
        g_clear_error(&error);
        return text;
    }
    masterFd = umockdev_testbed_get_dev_fd(testbed, "/dev/hidraw0");
    if (masterFd < 0)
        return "no PTY behind /dev/hidraw0";
    // Our own hold on the slave: without an open slave the master reads EIO, and the doorbell
    // bytes are drained through it.
    slaveFd = ::open(ptsname(masterFd), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slaveFd < 0)
        return std::string("open PTY slave: ") + std::strerror(errno);

    handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), this);
    g_signal_connect(handler, "handle-read", G_CALLBACK(onRead), this);
    g_signal_connect(handler, "handle-write", G_CALLBACK(onWrite), this);
    if (!umockdev_testbed_attach_ioctl(testbed, "/dev/hidraw0", handler, &error)) {
        std::string text = error ? error->message : "attach_ioctl failed";
        g_clear_error(&error);
        return text;
    }
    plugged = true;
    return {};
}

int UmockdevHidraw::ioctlCount(unsigned long request) const
{
    std::lock_guard guard(lock);
    if (request == HIDIOCGRDESCSIZE)
        return descriptorSizeCalls;
    if (_IOC_NR(request) == _IOC_NR(HIDIOCGRDESC))
        return descriptorCalls;
    return 0;
}

void UmockdevHidraw::queueLocked(GBytes *report)
{
    if (parkedRead) {
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(parkedRead);
        gsize size = 0;
        const auto *data = static_cast<const guint8 *>(g_bytes_get_data(report, &size));
        size = std::min<gsize>(size, arg->data_len);
        std::memcpy(arg->data, data, size);
        umockdev_ioctl_client_complete(parkedRead, static_cast<glong>(size), 0);
        g_clear_object(&parkedRead);
        g_bytes_unref(report);
        return;
    }
    inputQueue.push_back(report);
    if (::write(masterFd, "", 1) != 1) // doorbell: poll() on the node now says POLLIN
        std::perror("doorbell");
}

void UmockdevHidraw::drainEmulatorLocked()
{
    // The emulator hands out what is due on a read; the node queues it for the host's reads.
    for (;;) {
        std::optional<QByteArray> report = emulator->hostRead(4096);
        if (!report || report->isEmpty())
            return;
        queueLocked(g_bytes_new(report->constData(), static_cast<gsize>(report->size())));
    }
}

void UmockdevHidraw::pump()
{
    std::lock_guard guard(lock);
    if (plugged && !unplugged)
        drainEmulatorLocked();
}

bool UmockdevHidraw::waitReadable(int timeoutMs)
{
    {
        std::lock_guard guard(lock);
        if (!plugged || unplugged || inputQueue.empty())
            return false;
    }
    // Our slave fd shares the node's input buffer: POLLIN here is what the host's poll() sees.
    pollfd p{slaveFd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

void UmockdevHidraw::unplug()
{
    {
        std::lock_guard guard(lock);
        if (!plugged || unplugged)
            return;
        unplugged = true;
        emulator->unplug();
        if (parkedRead) { // a parked read() fails, as hidraw_read() does
            umockdev_ioctl_client_complete(parkedRead, -1, EIO);
            g_clear_object(&parkedRead);
        }
    }
    ::close(masterFd); // hangs up every open of the slave: poll() reports POLLHUP
    masterFd = -1;
    umockdev_testbed_remove_device(testbed, hidSysPath);
}

gboolean UmockdevHidraw::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer selfPointer)
{
    auto *self = static_cast<UmockdevHidraw *>(selfPointer);
    const gulong request = umockdev_ioctl_client_get_request(client);
    if (_IOC_TYPE(request) != 'H')
        return FALSE; // not ours (e.g. the TCGETS of isatty()): umockdev answers ENOTTY
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    GError *error = nullptr;
    std::lock_guard guard(self->lock);
    if (_IOC_NR(request) == _IOC_NR(HIDIOCGRDESCSIZE)) {
        ++self->descriptorSizeCalls;
        UMockdevIoctlData *data = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), &error);
        if (!data) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return TRUE;
        }
        // Without a descriptor hidapi cannot open the node at all, so "no descriptor" only
        // refuses the descriptor itself (size 0), which leaves the length to the fallback.
        *reinterpret_cast<int *>(data->data) =
            self->descriptorAnswered ? static_cast<int>(self->descriptor.size()) : 0;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (_IOC_NR(request) == _IOC_NR(HIDIOCGRDESC)) {
        ++self->descriptorCalls;
        if (!self->descriptorAnswered) {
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
        std::memcpy(r->value, self->descriptor.data(),
                    std::min<std::size_t>(r->size, self->descriptor.size()));
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL); // hidraw's answer to other 'H' numbers
    return TRUE;
}

gboolean UmockdevHidraw::onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer selfPointer)
{
    auto *self = static_cast<UmockdevHidraw *>(selfPointer);
    std::lock_guard guard(self->lock);
    if (self->unplugged) {
        umockdev_ioctl_client_complete(client, -1, EIO);
        return TRUE;
    }
    if (self->inputQueue.empty()) {
        self->parkedRead = static_cast<UMockdevIoctlClient *>(g_object_ref(client)); // a blocking read waits
        return TRUE;
    }
    GBytes *report = self->inputQueue.front();
    self->inputQueue.pop_front();
    // Take its doorbell byte back out; it may still be in the tty layer's flip buffer.
    pollfd p{self->slaveFd, POLLIN, 0};
    char doorbell = 0;
    if (::poll(&p, 1, 1000) != 1 || ::read(self->slaveFd, &doorbell, 1) != 1)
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
    std::lock_guard guard(self->lock);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    if (self->unplugged) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    // One write() is one output report; arg is gone once the call is completed.
    const QByteArray report(reinterpret_cast<const char *>(arg->data), static_cast<qsizetype>(arg->data_len));
    const int written = self->emulator->hostWrite(report);
    if (written < 0) {
        umockdev_ioctl_client_complete(client, -1, EPIPE);
        return TRUE;
    }
    umockdev_ioctl_client_complete(client, static_cast<glong>(report.size()), 0);
    self->drainEmulatorLocked();
    return TRUE;
}

} // namespace GlintarTest
