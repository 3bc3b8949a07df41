// The device object's side of a firmware update: opening it, sending a unit to its kernel, the
// kernel check, the module's bootloader device, and the way back to polling.

#include "core/VorloCore.h"
#include "device/GLProtocol.h"
#include "device/GLRequest.h"
#include "device/Glintar.h"

using VorloCore::Log;

void Glintar::UpdateSoftware(const QString &file)
{
    services().firmware().Init(*this, file);
}

void Glintar::GoToKernel()
{
    Log(VorloCore::kInfo, QStringLiteral("GL.GoToKernel() ") + mIdentity.name);
    // A unit with the USB enhancement module is sent to its kernel through the module.
    mLink.SendGLMsg(0, mVariant.hasWrenlet ? GLRequest::moduleBody(GLProtocol::kModuleGoKernel)
                                           : GLRequest::typeOnlyBody(GLProtocol::kGoKernel));
}

bool Glintar::KernelVersionGood()
{
    if (mVariant.inKernel) {
        Log(VorloCore::kInfo, QStringLiteral("Kernel version doesn't matter on Windows."));
        return true;
    }
    Log(VorloCore::kError, QStringLiteral("Glintar is not in Kernel!"));
    return false;
}

void Glintar::ResumeOperation()
{
    // A unit running its kernel has no panel to go back to.
    if (mIdentity.modelNumber.compare(QLatin1String("Kernel"), Qt::CaseInsensitive) == 0)
        return;
    mStateMachine.GoToState(CommState::Refresh);
    if (mMenuContainer)
        mMenuContainer->setEnabled(true);
}
