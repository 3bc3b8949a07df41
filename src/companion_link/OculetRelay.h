#pragma once
// What a unit's Oculet needs of the companion link: the unit Framewick serves, and the write of
// a block to Framewick. FramewickIPC implements it; tests hand in a recording one.

#include <QByteArray>
#include <memory>

class Glintar;

class OculetRelay {
public:
    virtual ~OculetRelay() = default;
    // FramewickIPC.linkedDevice, or nullptr while none is linked.
    [[nodiscard]] virtual std::shared_ptr<Glintar> linkedUnit() const = 0;
    // FramewickIPC.SendOculetIPCMsg: with frame false, data is a whole block and goes out as it
    // stands; with frame true the length byte and checksum are added.
    virtual void SendOculetIPCMsg(const QByteArray &data, bool frame) = 0;
};
