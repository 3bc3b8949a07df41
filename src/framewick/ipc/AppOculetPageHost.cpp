#include "framewick/ipc/AppOculetPageHost.h"

#include "core/ScreenInfo.h"
#include "framewick/App.h"
#include "framewick/FramewickIPC.h"

void AppOculetPageHost::loadSelection()
{
    cropTop = m_app.cropTop;
    cropBottom = m_app.cropBottom;
    cropLeft = m_app.cropLeft;
    cropRight = m_app.cropRight;
}

std::optional<qint64> AppOculetPageHost::outputScreenLeft() const
{
    const QList<ScreenInfo> screens = m_app.Screens();
    if (m_app.outputScreen < 0 || m_app.outputScreen >= screens.size())
        return std::nullopt;
    return screens.at(static_cast<qsizetype>(m_app.outputScreen)).bounds.left();
}

void AppOculetPageHost::SendSelection()
{
    // The page's edges become the application's before they are sent, as a drag's would.
    m_app.cropTop = cropTop;
    m_app.cropBottom = cropBottom;
    m_app.cropLeft = cropLeft;
    m_app.cropRight = cropRight;
    m_app.ipc().SendSelection(m_app.cropLeft, m_app.cropRight, m_app.cropTop, m_app.cropBottom, m_app.aspect);
}
