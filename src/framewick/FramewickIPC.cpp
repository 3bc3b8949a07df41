#include "framewick/FramewickIPC.h"

#include "core/VorloCore.h"

#include <limits>

namespace fw {

namespace {
constexpr char kHead[] = {0x01, 0x01};

QByteArray payloadOf(quint8 command)
{
    QByteArray payload(kHead, 2);
    payload.append(static_cast<char>(command));
    return payload;
}

// A value as the 16-bit two's-complement text of the wire: out-of-range values keep their low
// 16 bits, as the unit's own reports do.
void appendShort(QByteArray &out, qint64 value)
{
    const auto bits = static_cast<quint16>(static_cast<quint64>(value) & 0xFFFFu);
    out.append(static_cast<char>(bits >> 8));
    out.append(static_cast<char>(bits & 0xFF));
}
} // namespace

QByteArray FramewickIPC::frameFor(const QByteArray &payload)
{
    // The length byte counts the whole frame; a payload too long for it cannot be framed.
    if (payload.size() > std::numeric_limits<quint8>::max() - 2)
        return {};
    QByteArray frame;
    frame.append(static_cast<char>(payload.size() + 2));
    frame.append(payload);
    quint8 sum = 0;
    for (char c : frame)
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    frame.append(static_cast<char>(static_cast<quint8>(0x100 - sum)));
    return frame;
}

void FramewickIPC::SendGLIPCMsg(const QByteArray &payload)
{
    const QByteArray frame = frameFor(payload);
    if (frame.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("IPC payload too long to send"));
        return;
    }
    VorloCore::Log(VorloCore::kDebug,
                   QStringLiteral("Sending through IPC: ") + QString::fromLatin1(frame.toHex().toUpper()));
    writeFrame(frame);
}

void FramewickIPC::SendSelection(qint64 cropLeft, qint64 cropRight, qint64 cropTop, qint64 cropBottom,
                                 qint64 aspect)
{
    if (!hasTalker())
        return;
    VorloCore::Log(VorloCore::kDebug, QStringLiteral("Sending Selection"));
    QByteArray payload = payloadOf(0x00);
    appendShort(payload, cropLeft);
    appendShort(payload, cropRight);
    appendShort(payload, cropTop);
    appendShort(payload, cropBottom);
    payload.append(static_cast<char>(static_cast<quint64>(aspect) & 0xFF));
    SendGLIPCMsg(payload);
}

void FramewickIPC::SendBusySignal()
{
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Sending Busy"));
    if (hasTalker())
        SendGLIPCMsg(payloadOf(0xF2));
}

void FramewickIPC::SendFullScreen()
{
    if (hasTalker())
        SendGLIPCMsg(payloadOf(0x03));
}

void FramewickIPC::SendRegisterSet(int n)
{
    if (!hasTalker())
        return;
    QByteArray payload = payloadOf(0x04);
    payload.append(static_cast<char>(n & 0xFF));
    SendGLIPCMsg(payload);
}

void FramewickIPC::SendRegisterRecall(int n)
{
    if (!hasTalker())
        return;
    QByteArray payload = payloadOf(0x05);
    payload.append(static_cast<char>(n & 0xFF));
    SendGLIPCMsg(payload);
}

void FramewickIPC::SendAppShowPrefsWindow()
{
    if (!hasTalker())
        return;
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("Sending Busy"));
    SendGLIPCMsg(payloadOf(0xF5));
}

} // namespace fw
