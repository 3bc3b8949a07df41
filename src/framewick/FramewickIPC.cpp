/*
 * Turns each command into one control block and passes it through SendGLIPCMsg, which logs it as
 * hex and then hands it to the link's writeFrame. The public senders ask hasTalker() first, so
 * without a talker no block is built and the caller is not told.
 */
#include "framewick/FramewickIPC.h"

#include "core/VorloCore.h"
#include "ipc/ControlBlock.h"

namespace fw {

namespace CB = ControlBlock;

void FramewickIPC::SendGLIPCMsg(const QByteArray &block)
{
    VorloCore::Log(VorloCore::kDebug,
                   QStringLiteral("Sending through IPC: ") + QString::fromLatin1(block.toHex().toUpper()));
    writeFrame(block);
}

void FramewickIPC::SendSelection(const SelectionReport &s)
{
    if (!hasTalker())
        return;
    VorloCore::Log(VorloCore::kDebug, QStringLiteral("Sending Selection"));
    SendGLIPCMsg(CB::selection(s.cropLeft, s.cropRight, s.cropTop, s.cropBottom, s.aspect));
}

void FramewickIPC::SendBusySignal()
{
    // Logged ahead of the talker check, so this line appears even when no frame goes out.
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Sending Busy"));
    if (hasTalker())
        SendGLIPCMsg(CB::build(CB::kBusy));
}

void FramewickIPC::SendFullScreen()
{
    if (hasTalker())
        SendGLIPCMsg(CB::build(CB::kFullScreen));
}

void FramewickIPC::SendRegisterSet(int n)
{
    if (!hasTalker())
        return;
    // The argument is a single byte, the low 8 bits of n: register 8 travels as 0x08.
    SendGLIPCMsg(CB::build(CB::kRegisterSet, QByteArray(1, static_cast<char>(n & 0xFF))));
}

void FramewickIPC::SendRegisterRecall(int n)
{
    if (!hasTalker())
        return;
    SendGLIPCMsg(CB::build(CB::kRegisterRecall, QByteArray(1, static_cast<char>(n & 0xFF))));
}

void FramewickIPC::SendAppShowPrefsWindow()
{
    if (!hasTalker())
        return;
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Sending Busy"));
    SendGLIPCMsg(CB::build(CB::kShowPreferences));
}

} // namespace fw
