#pragma once
// EmulatedHidBackend: a Hid::HidBackend whose devices are UnitEmulator objects (see
// UnitEmulator.h for the whole API). Plug units in with addUnit(), pull them with unplug().

#include "platform/hid/HidBackend.h"
#include "support/UnitEmulator.h"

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
    [[nodiscard]] const std::vector<std::shared_ptr<UnitEmulator>> &units() const { return plugged; }

    // Every plugged-in unit, in plug-in order.
    [[nodiscard]] std::vector<Hid::DeviceInfo> enumerate() override;
    // A device on the unit with that path; nullptr for an unknown or unplugged path, or when the
    // unit's failOpen() knob is on.
    [[nodiscard]] std::unique_ptr<Hid::HidDevice> openPath(const QString &path) override;
    [[nodiscard]] int enumerateCount() const { return enumerations; }

private:
    std::vector<std::shared_ptr<UnitEmulator>> plugged;
    int nextId = 0;
    int enumerations = 0;
};

} // namespace GlintarTest
