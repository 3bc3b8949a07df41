/*
 * Replaces the link with log lines: the inherited senders still build their blocks, because
 * hasTalker() is true, and each block ends as hex text in writeFrame.
 */
#include "framewick/LoggingFramewickIPC.h"

#include "core/VorloCore.h"

namespace fw {

void LoggingFramewickIPC::Init()
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("No IPC link to Glintar Control in this build"));
}

void LoggingFramewickIPC::InitHTTP(int port)
{
    VorloCore::Log(VorloCore::kError,
                   QStringLiteral("No HTTP control page in this build (port %1 not opened)").arg(port));
}

void LoggingFramewickIPC::writeFrame(const QByteArray &frame)
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("No IPC link: frame dropped: ") +
                                          QString::fromLatin1(frame.toHex().toUpper()));
}

} // namespace fw
