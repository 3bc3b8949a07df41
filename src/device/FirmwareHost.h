#pragma once
// What a unit needs of the firmware updater. The updater implements it and hands it to the units
// in their UnitContext, which holds the default (no update under way) for a unit made without
// one. Every method runs on the GUI thread.
#include <QString>
#include <QtGlobal>

class Glintar;

// The firmware updater (ProgramFirmware). Every call takes the unit under update.
class FirmwareHost {
public:
    virtual ~FirmwareHost() = default;
    // Serial number of the unit under update; empty while no update is under way.
    [[nodiscard]] virtual QString targetSerialNumber() const = 0;
    // The updater's state; 0 idle, 18 waiting for the module's bootloader device.
    [[nodiscard]] virtual int updateState() const = 0;
    virtual void Init(Glintar &unit, const QString &file) = 0;
    virtual void Manager(Glintar &unit) = 0;
    virtual void KBootReady(Glintar &unit) = 0;
    virtual void SRecordAckReceived(Glintar &unit, quint8 status) = 0;
    // The two below close the unit and remove it from the registry.
    virtual void GoKernelAckReceived(Glintar &unit) = 0;
    virtual void GoKBootAckReceived(Glintar &unit) = 0;
    virtual void ResetAckReceived(Glintar &unit) = 0;
    virtual void EraseAckReceived(Glintar &unit) = 0;
    virtual void TargetReacquired(Glintar &unit) = 0;
    // Told by Glintar::Close that the unit under update has closed.
    virtual void LostCommunication() = 0;
    virtual void SetProgressText(const QString &text) = 0;
};
