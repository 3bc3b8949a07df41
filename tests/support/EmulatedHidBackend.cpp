/*
 * Serves emulated units in place of real HID hardware: enumerating lists the plugged units, and
 * opening a path gives a handle that forwards reads and writes to the shared emulator. Once mode
 * changes are followed, closing a unit that has a change pending unplugs it and queues the
 * description it returns with, along with a due time. Enumerating plugs in whatever has come due,
 * so a unit reappears only when the host looks again, and under a new path.
 */
#include "support/EmulatedHidBackend.h"

#include <algorithm>

namespace GlintarTest {

namespace {

// Shares ownership of the emulator, so a handle still open after an unplug has a live object to
// ask. Once closed it answers by itself: -1 for a write, no value for a read.
class EmulatedDevice final : public Hid::HidDevice {
public:
    explicit EmulatedDevice(std::shared_ptr<UnitEmulator> emulator) : mUnit(std::move(emulator)) {}
    ~EmulatedDevice() override { close(); }

    void setNonBlocking(bool on) override { mNonBlocking = on; }
    int write(const QByteArray &report) override
    {
        if (mClosed)
            return -1;
        return mUnit->hostWrite(report);
    }
    std::optional<QByteArray> read(int maxLength) override
    {
        if (mClosed)
            return std::nullopt;
        return mUnit->hostRead(maxLength);
    }
    QString errorText() const override
    {
        return mClosed ? QStringLiteral("Device is closed") : mUnit->hostErrorText();
    }
    int inputReportLength() const override { return mUnit->description().inputReportLength; }
    void close() override
    {
        if (!mClosed) {
            // Set before the call so that hostClose runs once per handle, although the destructor
            // closes again.
            mClosed = true;
            mUnit->hostClose();
        }
    }

private:
    std::shared_ptr<UnitEmulator> mUnit;
    bool mNonBlocking = false;
    bool mClosed = false;
};

} // namespace

std::shared_ptr<UnitEmulator> EmulatedHidBackend::addUnit(const UnitDescription &description)
{
    // The number only counts up, so a returning unit never gets its old path: emulated:3 comes
    // back as emulated:4 if nothing was added in between.
    auto unit = std::make_shared<UnitEmulator>(description, QStringLiteral("emulated:%1").arg(mNextId++));
    mPlugged.push_back(unit);
    if (mClock)
        hookModeChanges(unit);
    return unit;
}

void EmulatedHidBackend::unplug(const std::shared_ptr<UnitEmulator> &unit)
{
    if (!unit)
        return;
    unit->unplug();
    mPlugged.erase(std::remove(mPlugged.begin(), mPlugged.end(), unit), mPlugged.end());
}

std::shared_ptr<UnitEmulator> EmulatedHidBackend::unit(const QString &path) const
{
    for (const auto &u : mPlugged)
        if (u->path() == path)
            return u;
    return nullptr;
}

void EmulatedHidBackend::followModeChanges(std::function<qint64()> clockMs)
{
    mClock = std::move(clockMs);
    // Units added before there was a clock got no hook in addUnit, so they get it here.
    for (const auto &u : mPlugged)
        hookModeChanges(u);
}

void EmulatedHidBackend::hookModeChanges(const std::shared_ptr<UnitEmulator> &unit)
{
    // The unit stores this callback; a shared pointer in it would make the unit keep itself alive.
    std::weak_ptr<UnitEmulator> weak = unit;
    unit->onHostClose = [this, weak] {
        if (const auto u = weak.lock();
            u && u->pluggedIn() && u->pendingModeChange() != UnitEmulator::ModeChange::None)
            leaveForMode(u);
    };
}

void EmulatedHidBackend::leaveForMode(const std::shared_ptr<UnitEmulator> &unit)
{
    const qint64 now = mClock ? mClock() : 0;
    UnitDescription next = unit->description();
    bool kernelHeader = false;
    // Holds for reset and bootloader; the kernel case replaces it.
    qint64 due = now + kResetReturnMs;
    switch (unit->pendingModeChange()) {
    case UnitEmulator::ModeChange::Kernel:
        next.inKernel = true;
        kernelHeader = true;
        due = now + kKernelReturnMs;
        break;
    case UnitEmulator::ModeChange::Reset:
        next.inKernel = false;
        break;
    case UnitEmulator::ModeChange::Bootloader: {
        UnitDescription origin = next;
        origin.inKernel = false;
        // Starts from a blank description so that the bootloader form carries over nothing of the
        // unit's identity.
        next = UnitDescription{};
        next.productString = QStringLiteral("Kinetis Bootloader");
        next.vendorId = 0x15a2;
        next.productId = 0x0073;
        next.manufacturer = QStringLiteral("Freescale");
        next.serial.clear();
        next.inKernel = false;
        mWaiting.push_back({due, next, false});
        // Remembered under the description's product id: the bootloader form is found by it.
        mPendingOrigin = origin;
        unit->setPendingModeChange(UnitEmulator::ModeChange::None);
        unplug(unit);
        return;
    }
    case UnitEmulator::ModeChange::None:
        return;
    }
    mWaiting.push_back({due, next, kernelHeader});
    // Cleared so that a later close of the old unit cannot queue a second successor.
    unit->setPendingModeChange(UnitEmulator::ModeChange::None);
    unplug(unit);
}

void EmulatedHidBackend::resetBootloader(const std::shared_ptr<UnitEmulator> &bootloader)
{
    const auto origin = mBootloaderOrigin.find(bootloader->path());
    // Only a bootloader plugged in by plugDueUnits has an origin here; for others the call does
    // nothing.
    if (origin == mBootloaderOrigin.end())
        return;
    mWaiting.push_back({(mClock ? mClock() : 0) + kResetReturnMs, origin->second, false});
    mBootloaderOrigin.erase(origin);
    unplug(bootloader);
}

void EmulatedHidBackend::plugDueUnits()
{
    const qint64 now = mClock ? mClock() : 0;
    for (auto it = mWaiting.begin(); it != mWaiting.end();) {
        // An entry due at 500 waits at 499 and is plugged in at 500.
        if (it->dueMs > now) {
            ++it;
            continue;
        }
        // Copied because the erase destroys the entry.
        const Waiting w = *it;
        it = mWaiting.erase(it);
        auto unit = addUnit(w.description);
        if (w.description.productString == QLatin1String("Kinetis Bootloader")) {
            // The bootloader speaks its own protocol, never ours: no answer to anything.
            for (int key = 0; key < 0x200; ++key)
                unit->setReplyFrames(key, {});
            // The bootloader's path exists only now, so the origin is filed under it here for
            // resetBootloader to find.
            mBootloaderOrigin[unit->path()] = mPendingOrigin;
        }
        if (w.kernelHeader)
            unit->sendKernelHeader();
        // Rescanning ends because each pass that gets here has removed an entry.
        it = mWaiting.begin();
    }
}

std::vector<Hid::DeviceInfo> EmulatedHidBackend::enumerate()
{
    ++mEnumerations;
    // Runs before the list is built, so units that are due show up in this same answer.
    plugDueUnits();
    std::vector<Hid::DeviceInfo> list;
    for (const auto &u : mPlugged) {
        const UnitDescription &d = u->description();
        list.push_back({u->path(), d.vendorId, d.productId, d.productString, d.manufacturer, d.serialNumber});
    }
    return list;
}

std::unique_ptr<Hid::HidDevice> EmulatedHidBackend::openPath(const QString &path)
{
    auto u = unit(path);
    if (!u || !u->hostOpen()) {
        // A unit still plugged in reports its own reason; an unknown path counts as gone.
        mLastOpenFailure = u && u->pluggedIn() ? u->openFailure() : Hid::OpenFailure::Gone;
        return nullptr;
    }
    return std::make_unique<EmulatedDevice>(u);
}

} // namespace GlintarTest
