// The device object's side of the device console: the messages its buttons and its command line
// send, written out of turn (SendGLMsg), not through the user-change queue.

#include "device/GLProtocol.h"
#include "device/GLRequest.h"
#include "device/Glintar.h"

void Glintar::sendConsoleLine(const QString &command)
{
    mLink.SendGLMsg(0, GLRequest::consoleCommandBody(command));
}

void Glintar::sendTypeOnly(quint8 type)
{
    mLink.SendGLMsg(0, GLRequest::typeOnlyBody(type));
}

void Glintar::sendReset()
{
    sendTypeOnly(GLProtocol::kReset);
}

void Glintar::sendModuleToBootloader()
{
    mLink.SendGLMsg(0, GLRequest::moduleBody(GLProtocol::kModuleGoBoot));
}

void Glintar::sendModuleReset()
{
    mLink.SendGLMsg(0, GLRequest::moduleBody(GLProtocol::kModuleReset));
    mLink.requestRemovalWhenSent();
}

void Glintar::sendConsoleGoKernel()
{
    if (!mVariant.hasWrenlet) {
        sendTypeOnly(GLProtocol::kGoKernel);
        return;
    }
    mLink.SendGLMsg(0, GLRequest::moduleBody(GLProtocol::kModuleGoKernel));
    mLink.requestRemovalWhenSent();
}
