#include "support/EmulatedHidBackend.h"

#include <algorithm>

namespace GlintarTest {

namespace {

class EmulatedDevice final : public Hid::HidDevice {
public:
    explicit EmulatedDevice(std::shared_ptr<UnitEmulator> unit) : unit(std::move(unit)) {}
    ~EmulatedDevice() override { close(); }

    void setNonBlocking(bool on) override { nonBlocking = on; }
    int write(const QByteArray &report) override
    {
        if (closed)
            return -1;
        return unit->hostWrite(report);
    }
    std::optional<QByteArray> read(int maxLength) override
    {
        if (closed)
            return std::nullopt;
        return unit->hostRead(maxLength);
    }
    QString errorText() const override
    {
        return closed ? QStringLiteral("Device is closed") : unit->hostErrorText();
    }
    int inputReportLength() const override { return unit->description().inputReportLength; }
    void close() override
    {
        if (!closed) {
            closed = true;
            unit->hostClose();
        }
    }

private:
    std::shared_ptr<UnitEmulator> unit;
    bool nonBlocking = false;
    bool closed = false;
};

} // namespace

std::shared_ptr<UnitEmulator> EmulatedHidBackend::addUnit(const UnitDescription &description)
{
    auto unit = std::make_shared<UnitEmulator>(description, QStringLiteral("emulated:%1").arg(nextId++));
    plugged.push_back(unit);
    return unit;
}

void EmulatedHidBackend::unplug(const std::shared_ptr<UnitEmulator> &unit)
{
    if (!unit)
        return;
    unit->unplug();
    plugged.erase(std::remove(plugged.begin(), plugged.end(), unit), plugged.end());
}

std::shared_ptr<UnitEmulator> EmulatedHidBackend::unit(const QString &path) const
{
    for (const auto &u : plugged)
        if (u->path() == path)
            return u;
    return nullptr;
}

std::vector<Hid::DeviceInfo> EmulatedHidBackend::enumerate()
{
    ++enumerations;
    std::vector<Hid::DeviceInfo> list;
    for (const auto &u : plugged) {
        const UnitDescription &d = u->description();
        list.push_back({u->path(), d.vendorId, d.productId, d.productString, d.manufacturer, d.serialNumber});
    }
    return list;
}

std::unique_ptr<Hid::HidDevice> EmulatedHidBackend::openPath(const QString &path)
{
    auto u = unit(path);
    if (!u || !u->hostOpen())
        return nullptr;
    return std::make_unique<EmulatedDevice>(u);
}

} // namespace GlintarTest
