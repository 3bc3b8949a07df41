#pragma once
// What a unit needs of the companion link. The companion link implements it and hands it to the
// units in their UnitContext, which holds the default (no Oculet) for a unit made without one.
// Every method runs on the GUI thread.
#include "device/UnitOculet.h"
#include <QByteArray>
#include <memory>

class Glintar;

// The companion link (FramewickIPC).
class CompanionHost {
public:
    virtual ~CompanionHost() = default;
    // Whether the unit is FramewickIPC.linkedDevice (the unit the companion serves).
    [[nodiscard]] virtual bool isLinkedDevice(const Glintar &unit) const = 0;
    // FramewickIPC.QuitFramewick.
    virtual void QuitFramewick() = 0;
    // Makes the unit's Oculet (non-owning reference to the unit) and appends it to
    // FramewickIPC.oculetList. nullptr where there is no companion link.
    [[nodiscard]] virtual std::shared_ptr<UnitOculet> CreateOculet(Glintar &unit) = 0;
    // The refresh step's poll of FramewickIPC.Listen: when the socket exists, is connected and has
    // bytes, reads them all and flushes; otherwise empty.
    [[nodiscard]] virtual QByteArray readListener() = 0;
    // FramewickIPC.ReceiveOculetMsg.
    virtual void ReceiveOculetMsg(const QByteArray &data) = 0;
};
