/*
 * Serves the control page's edge reads and writes from the application's current selection,
 * keeping no copy between calls.
 */
#include "framewick/http/AppOculetPageHost.h"

#include "core/ScreenInfo.h"
#include "framewick/App.h"
#include "framewick/FramewickIPC.h"

namespace fw {

namespace {
// Where the page's edge lives in a selection.
qint64 SelectionReport::*member(OculetPageHost::Edge which)
{
    using Edge = OculetPageHost::Edge;
    switch (which) {
    case Edge::Top:
        return &SelectionReport::cropTop;
    case Edge::Bottom:
        return &SelectionReport::cropBottom;
    case Edge::Left:
        return &SelectionReport::cropLeft;
    case Edge::Right:
        break;
    }
    // Right leaves the switch by break, so every path returns a member.
    return &SelectionReport::cropRight;
}
} // namespace

qint64 AppOculetPageHost::edge(Edge which) const
{
    return mApp.selection().*member(which);
}

void AppOculetPageHost::setEdge(Edge which, qint64 value)
{
    // One edge is replaced in a copy, so aspect, video size and register bytes go back unchanged.
    SelectionReport selection = mApp.selection();
    selection.*member(which) = value;
    mApp.setSelection(selection);
}

std::optional<qint64> AppOculetPageHost::outputScreenLeft() const
{
    const QList<ScreenInfo> screens = mApp.OutputScreens();
    // With two screens only 0 and 1 pass; an empty list fails for every index, so at() is never
    // out of range.
    if (mApp.outputScreen < 0 || mApp.outputScreen >= screens.size())
        return std::nullopt;
    return screens.at(static_cast<qsizetype>(mApp.outputScreen)).bounds.left();
}

void AppOculetPageHost::SendSelection()
{
    mApp.ipc().SendSelection(mApp.selection());
}

} // namespace fw
