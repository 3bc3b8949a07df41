#pragma once
// What a unit needs of the firmware updater. The default methods do nothing and report no update
// under way; the updater implements it and hands it to the units in their UnitContext. Every
// method runs on the GUI thread.
#include <QString>
#include <QtGlobal>

class Glintar;

// The firmware updater (ProgramFirmware). Every call takes the unit under update.
class FirmwareHost {
public:
    virtual ~FirmwareHost() = default;
    // Serial number of the unit under update; empty while no update is under way.
    [[nodiscard]] virtual QString targetSerialNumber() const { return {}; }
    // The updater's state; 0 idle, 18 waiting for the module's bootloader device.
    [[nodiscard]] virtual int updateState() const { return 0; }
    virtual void Init(Glintar &unit, const QString &file)
    {
        Q_UNUSED(unit);
        Q_UNUSED(file);
    }
    virtual void Manager(Glintar &unit) { Q_UNUSED(unit); }
    virtual void KBootReady(Glintar &unit) { Q_UNUSED(unit); }
    virtual void SRecordAckReceived(Glintar &unit, quint8 status)
    {
        Q_UNUSED(unit);
        Q_UNUSED(status);
    }
    // The two below close the unit and remove it from the registry.
    virtual void GoKernelAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void GoKBootAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void ResetAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void EraseAckReceived(Glintar &unit) { Q_UNUSED(unit); }
    virtual void TargetReacquired(Glintar &unit) { Q_UNUSED(unit); }
    // Told by Glintar::Close that the unit under update has closed.
    virtual void LostCommunication() {}
    virtual void SetProgressText(const QString &text) { Q_UNUSED(text); }
};
