#pragma once
// What Framewick's frame and control window need of the link to Glintar Control: the six
// commands they send and the two counters the register recall shares with the receiver.
//
// A frame on the link is one control block (ipc/ControlBlock.h): [total length][0x01][0x01]
// [command][arguments][checksum]. The senders build their frames with ControlBlock, the one
// writer of the format in both programs; a link implementation only has to carry whole frames
// (writeFrame) and say whether it has a talker.
// Nothing is acknowledged or repeated.

#include "ipc/SelectionReport.h"

#include <QByteArray>
#include <QtGlobal>

namespace fw {

class App;

class FramewickIPC {
public:
    virtual ~FramewickIPC() = default;

    // The application the receiver feeds; App's constructor hands itself in. A link that
    // receives nothing ignores it.
    virtual void attach(App &app) = 0;

    // Opens the listener and starts the talker. Called once at start-up, after the control
    // window exists. Failures arrive later (the receiver ends the program on a lost connection).
    virtual void Init() = 0;
    // Starts the local control page on port. Called once at start-up, after Init.
    virtual void InitHTTP(int port) = 0;
    // Whether a talker socket exists; without one the senders send nothing.
    [[nodiscard]] virtual bool hasTalker() const = 0;
    // The selection's four edges and its aspect (each edge a signed 16-bit value, high byte
    // first; the aspect's low 8 bits); the video size and the registers are the unit's to say.
    void SendSelection(const SelectionReport &selection);
    // The user holds the frame: 0x05 0x01 0x01 0xF2 0x07.
    void SendBusySignal();
    // Full screen: 0x05 0x01 0x01 0x03 0xF6.
    void SendFullScreen();
    // Store the unit's current selection in memory register n (1 to 8).
    void SendRegisterSet(int n);
    // Recall memory register n (1 to 8).
    void SendRegisterRecall(int n);
    // Ask Glintar Control to show its preferences at the screen-selection page.
    void SendAppShowPrefsWindow();

    // Shared with the receiver: after a recall (listenStatus 1) selection reports are held back
    // until one has arrived unchanged more than five times in a row (msgRepeatCount).
    int listenStatus = 0;
    int msgRepeatCount = 0;

protected:
    // Writes one whole frame to the talker. Only SendGLIPCMsg calls it, after hasTalker().
    virtual void writeFrame(const QByteArray &frame) = 0;

private:
    // Logs the whole control block (already framed by ControlBlock) at level 0 and writes it.
    void SendGLIPCMsg(const QByteArray &block);
};

} // namespace fw
