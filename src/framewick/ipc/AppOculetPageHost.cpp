#include "framewick/ipc/AppOculetPageHost.h"

#include "core/ScreenInfo.h"
#include "framewick/App.h"
#include "framewick/FramewickIPC.h"

void AppOculetPageHost::loadSelection()
{
    cropTop = mApp.cropTop;
    cropBottom = mApp.cropBottom;
    cropLeft = mApp.cropLeft;
    cropRight = mApp.cropRight;
}

std::optional<qint64> AppOculetPageHost::outputScreenLeft() const
{
    const QList<ScreenInfo> screens = mApp.Screens();
    if (mApp.outputScreen < 0 || mApp.outputScreen >= screens.size())
        return std::nullopt;
    return screens.at(static_cast<qsizetype>(mApp.outputScreen)).bounds.left();
}

void AppOculetPageHost::SendSelection()
{
    // The page's edges become the application's before they are sent, as a drag's would.
    mApp.cropTop = cropTop;
    mApp.cropBottom = cropBottom;
    mApp.cropLeft = cropLeft;
    mApp.cropRight = cropRight;
    mApp.ipc().SendSelection(mApp.cropLeft, mApp.cropRight, mApp.cropTop, mApp.cropBottom, mApp.aspect);
}
