/*
 * Serves the control page straight from the application's own selection and screen list. Reads and
 * writes of an edge share one lookup that returns a reference, so a stored edge is what the next
 * read and the next send see, with no copy to keep in step.
 */
#include "framewick/ipc/AppOculetPageHost.h"

#include "core/ScreenInfo.h"
#include "framewick/App.h"
#include "framewick/FramewickIPC.h"

namespace fw {

qint64 &AppOculetPageHost::field(Edge which) const
{
    switch (which) {
    case Edge::Top:
        return mApp.selection.cropTop;
    case Edge::Bottom:
        return mApp.selection.cropBottom;
    case Edge::Left:
        return mApp.selection.cropLeft;
    case Edge::Right:
        break;
    }
    return mApp.selection.cropRight;
}

qint64 AppOculetPageHost::edge(Edge which) const
{
    return field(which);
}

void AppOculetPageHost::setEdge(Edge which, qint64 value)
{
    field(which) = value;
}

std::optional<qint64> AppOculetPageHost::outputScreenLeft() const
{
    const QList<ScreenInfo> screens = mApp.OutputScreens();
    // The stored screen number can lie outside the current list: number 2 with two screens gives
    // nothing.
    if (mApp.outputScreen < 0 || mApp.outputScreen >= screens.size())
        return std::nullopt;
    return screens.at(static_cast<qsizetype>(mApp.outputScreen)).bounds.left();
}

void AppOculetPageHost::SendSelection()
{
    mApp.ipc().SendSelection(mApp.selection.cropLeft, mApp.selection.cropRight, mApp.selection.cropTop,
                             mApp.selection.cropBottom, mApp.selection.aspect);
}

} // namespace fw
