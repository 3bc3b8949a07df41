#pragma once
// EmulatedHidBackend: a Hid::HidBackend whose devices are UnitEmulator objects (see
// UnitEmulator.h for the whole API). Plug units in with addUnit(), pull them with unplug().
//
// Mode changes (followModeChanges): a unit that was asked to change mode leaves the bus when the
// host closes it, and its next form is plugged in as a new device once its time has come (checked
// at every enumerate(), against the clock handed in):
//   go to the kernel -> after kKernelReturnMs, the same unit in its kernel, which sends its
//                       kernel header 0x5B unasked;
//   reset            -> after kResetReturnMs, the unit in its normal firmware, same serial;
//   80 F0            -> after kResetReturnMs, the module's bootloader "Kinetis Bootloader"
//                       0x15a2:0x0073, which answers nothing; resetBootloader() then brings
//                       the unit back in its normal firmware after kResetReturnMs.

#include "platform/hid/HidBackend.h"
#include "support/UnitEmulator.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace GlintarTest {

class EmulatedHidBackend final : public Hid::HidBackend {
public:
    // Plugs in a new unit; its path is "emulated:<n>", unique for the life of the backend, so a
    // unit plugged back in is a new device. The backend and every device opened on the unit share
    // ownership of it.
    std::shared_ptr<UnitEmulator> addUnit(const UnitDescription &description);
    // Pulls the unit: it leaves the enumeration and every opened device on it fails from now on.
    void unplug(const std::shared_ptr<UnitEmulator> &unit);
    // The plugged-in unit with that path, or nullptr.
    [[nodiscard]] std::shared_ptr<UnitEmulator> unit(const QString &path) const;
    [[nodiscard]] const std::vector<std::shared_ptr<UnitEmulator>> &units() const { return mPlugged; }

    // Every plugged-in unit, in plug-in order.
    [[nodiscard]] std::vector<Hid::DeviceInfo> enumerate() override;
    // A device on the unit with that path; nullptr for an unknown or unplugged path, or when the
    // unit's failOpen() knob is on.
    [[nodiscard]] std::unique_ptr<Hid::HidDevice> openPath(const QString &path) override;
    // Gone for an unknown or unplugged path, else the unit's failOpen() reason.
    [[nodiscard]] Hid::OpenFailure lastOpenFailure() const override { return mLastOpenFailure; }
    [[nodiscard]] int enumerateCount() const { return mEnumerations; }

    // Turns the mode changes on; clockMs gives the time in milliseconds.
    void followModeChanges(std::function<qint64()> clockMs);
    // The bootloader device restarts the module: it leaves, and the unit it came from returns.
    void resetBootloader(const std::shared_ptr<UnitEmulator> &bootloader);
    // Plugs in every form whose time has come (enumerate() does this first).
    void plugDueUnits();
    // Forms waiting to be plugged in.
    [[nodiscard]] int pendingPlugIns() const { return static_cast<int>(mWaiting.size()); }
    static constexpr qint64 kKernelReturnMs = 1100;
    static constexpr qint64 kResetReturnMs = 500;

private:
    struct Waiting {
        qint64 dueMs;
        UnitDescription description;
        bool kernelHeader;
    };
    void hookModeChanges(const std::shared_ptr<UnitEmulator> &unit);
    void leaveForMode(const std::shared_ptr<UnitEmulator> &unit);
    std::function<qint64()> mClock;
    std::vector<Waiting> mWaiting;
    // The normal form each bootloader device came from, by its path.
    std::map<QString, UnitDescription> mBootloaderOrigin;
    UnitDescription mPendingOrigin;

    std::vector<std::shared_ptr<UnitEmulator>> mPlugged;
    int mNextId = 0;
    Hid::OpenFailure mLastOpenFailure = Hid::OpenFailure::None;
    int mEnumerations = 0;
};

} // namespace GlintarTest
