#pragma once
// What a unit needs of the companion link. The default methods do nothing and make no Oculet; the
// companion link implements it and hands it to the units in their UnitContext. Every method runs
// on the GUI thread.
#include "device/UnitOculet.h"
#include <QByteArray>
#include <QtGlobal>
#include <memory>

class Glintar;

// The companion link (FramewickIPC).
class CompanionHost {
public:
    virtual ~CompanionHost() = default;
    // Whether the unit is FramewickIPC.linkedDevice (the unit the companion serves).
    [[nodiscard]] virtual bool isLinkedDevice(const Glintar &unit) const
    {
        Q_UNUSED(unit);
        return false;
    }
    // FramewickIPC.QuitFramewick.
    virtual void QuitFramewick() {}
    // Makes the unit's Oculet (non-owning reference to the unit) and appends it to
    // FramewickIPC.oculetList. nullptr where there is no companion link.
    [[nodiscard]] virtual std::shared_ptr<UnitOculet> CreateOculet(Glintar &unit)
    {
        Q_UNUSED(unit);
        return nullptr;
    }
    // The refresh step's poll of FramewickIPC.Listen: when the socket exists, is connected and has
    // bytes, reads them all and flushes; otherwise empty.
    [[nodiscard]] virtual QByteArray readListener() { return {}; }
    // FramewickIPC.ReceiveOculetMsg.
    virtual void ReceiveOculetMsg(const QByteArray &data) { Q_UNUSED(data); }
};
