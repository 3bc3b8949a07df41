#pragma once
// UmockdevHidraw: puts a UnitEmulator behind a /dev/hidraw0 that umockdev invents, so the real
// hidapi hidraw backend can be driven end to end without hardware. Only usable in a process
// started under umockdev's preload (umockdev-wrapper); include this header before any Qt header
// (gio has a struct member named "signals").
//
// The node is a PTY. Every read(), write() and ioctl() on it reaches our handlers on umockdev's
// worker thread ("framed" mode): one write() is one output report handed to the emulator, one
// read() takes one queued input report (cut to the caller's buffer, the rest dropped, as hidraw
// does), and the report-descriptor ioctls are answered from the emulated unit's input length.
// For every queued report one "doorbell" byte sits in the PTY, so poll() - which hidapi uses for
// its non-blocking reads and which the preload does not wrap - reports data exactly while
// reports are queued. The kernel moves PTY bytes asynchronously, so a reply can become visible
// to poll() a little after the write returned: readers must retry for a while, or waitReadable().

#include <umockdev.h> // first: gio has a struct member named "signals", a Qt keyword

#include "support/UnitEmulator.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace GlintarTest {

class UmockdevHidraw {
public:
    // Creates a testbed; check active() before anything else.
    UmockdevHidraw();
    ~UmockdevHidraw();
    UmockdevHidraw(const UmockdevHidraw &) = delete;
    UmockdevHidraw &operator=(const UmockdevHidraw &) = delete;

    // True when the process runs under the umockdev preload (else nothing here works).
    [[nodiscard]] bool active() const { return mInMock; }
    // Plugs in a unit as /dev/hidraw0 (one per testbed). `withDescriptor` false makes the
    // descriptor ioctls fail, as on a node that is not hidraw. Returns an error text, empty on success.
    // The node answers as hidraw from the moment it appears: a host that reaches it while the
    // plug is still under way waits until the unit is whole.
    [[nodiscard]] std::string plug(const UnitDescription &description, bool withDescriptor = true);
    // Pulls the unit: parked reads fail with EIO, writes with ENODEV, the node leaves sysfs.
    void unplug();
    // Moves every report the emulator has due into the node (after sendUnasked() and the like).
    void pump();
    // When a report is queued in the node, waits (at most timeoutMs) until poll() on the node
    // shows it, so the host's next non-blocking read finds it. True when a report is readable.
    [[nodiscard]] bool waitReadable(int timeoutMs = 2000);

    // The emulated unit. Touch it only while no HID call is in flight on this thread.
    [[nodiscard]] UnitEmulator &unit() { return *mEmulator; }
    // Runs look(unit) while no handler runs: for a host in another process (the real program
    // started as a child), whose calls reach the handlers on umockdev's worker thread at any time.
    template <class Look> auto withUnit(Look &&look)
    {
        std::lock_guard guard(mLock);
        return look(*mEmulator);
    }
    [[nodiscard]] int ioctlCount(unsigned long request) const;

private:
    static gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self);
    static gboolean onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self);
    static gboolean onWrite(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self);
    void queueLocked(GBytes *report);
    void drainEmulatorLocked();

    UMockdevTestbed *mTestbed = nullptr;
    UMockdevIoctlBase *mHandler = nullptr;
    bool mInMock = false;
    bool mPlugged = false;
    bool mUnplugged = false;
    bool mDescriptorAnswered = true;
    int mMasterFd = -1;
    int mSlaveFd = -1;
    std::unique_ptr<UnitEmulator> mEmulator;
    std::string mDescriptor;
    mutable std::mutex mLock;
    std::deque<GBytes *> mInputQueue;
    UMockdevIoctlClient *mParkedRead = nullptr;
    int mDescriptorSizeCalls = 0;
    int mDescriptorCalls = 0;
};

// A vendor-page report descriptor with one unnumbered input report of inputLength - 1 bytes and a
// 64-byte output report, as the units declare it.
[[nodiscard]] std::string unitReportDescriptor(int inputReportLength);

} // namespace GlintarTest
