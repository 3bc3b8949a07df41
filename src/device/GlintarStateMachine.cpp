// The connection state machine: one step of a unit. It walks a new unit through its
// identification and the download of its menus (or loads them from the menu cache), then polls
// the selected menu's controls one at a time, with the user's changes, the screen-selection
// report and the companion-link poll woven in. The reply parser moves each wait state on.

#include "device/GlintarStateMachine.h"
#include "core/VorloCore.h"
#include "device/GLProtocol.h"
#include "device/Glintar.h"
#include "device/MenuCacheName.h"

#include <algorithm>
#include <initializer_list>

using VorloCore::Log;

namespace {

using Connection = GlintarStateMachine::Connection;
using Download = GlintarStateMachine::Download;

QString num(qint64 n)
{
    return QString::number(n);
}

// A request of the state machine: type byte, then up to two payload bytes (low 8 bits of each
// number), queued with its exact length.
void sendRequest(Glintar &unit, quint8 type, std::initializer_list<qint64> payload = {})
{
    // Every state that reaches the dispatch works in a fresh zero-filled 60-byte buffer.
    QByteArray request(60, '\0');
    request[0] = static_cast<char>(type);
    int length = 1;
    for (const qint64 b : payload)
        request[length++] = static_cast<char>(b & 0xFF);
    unit.link().SendGLMsg(length, request);
}

// A unit with no menus (menu count 0) has no header to wait for: its panel is empty.
void awaitMenuHeader(Glintar &u, Download &d)
{
    if (d.menuReqNumber < 0 || d.menuReqNumber >= u.GLMenus().size() || !u.GLMenus().at(d.menuReqNumber)) {
        Log(VorloCore::kError, QStringLiteral("GL Unexpected Menu Header Response, current CCS:") +
                                   stateText(u.stateMachine().commControlState()));
        d.controlDefReqNum = -1;
        u.stateMachine().GoToState(CommState::NextControlDef);
        return;
    }
    u.stateMachine().WaitUntilTryingTo(CommState::RequestMenuHeader);
}

// The next listed control to download, or the end of the download: cache, panel, refresh.
void nextControlDef(Glintar &u, const Connection &c, Download &d)
{
    ++d.controlDefReqNum;
    if (d.controlDefReqNum > GLProtocol::kMaxControlNumber) {
        Log(VorloCore::kInfo, u.identity().name +
                                  QStringLiteral(" - All Control Defs received. Wait Timeouts: ") +
                                  num(c.waitCycleTimeOutCount) + QStringLiteral("in: ") +
                                  num(u.currentTicks() - c.loadTimeStartTicks) + QStringLiteral("ticks"));
        const QString cacheFile = u.stateMachine().menuCacheFile();
        // Without a cache file the next start downloads again; the failure has been logged.
        if (!cacheFile.isEmpty())
            (void)u.files().MenuCacheWrite(cacheFile);
        u.BuildInterface();
        u.services().host().UpdateGLListItem(u);
        u.stateMachine().GoToState(CommState::Refresh);
    } else if (u.stateMachine().GetNextCntlNum(static_cast<int>(d.controlDefReqNum))) {
        Log(VorloCore::kDebug, QStringLiteral("Requesting Next Control #: ") + num(d.controlDefReqNum));
        u.stateMachine().GoToState(CommState::RequestControlDef);
    }
}

// Entered with waitCycleCount 10: the cache is loaded on the eleventh step here.
void loadCache(Glintar &u, Connection &c, Download &d)
{
    if (c.waitCycleCount >= 1) {
        --c.waitCycleCount;
        return;
    }
    const QString cacheFile = u.stateMachine().menuCacheFile();
    c.glintarStatus = 1;
    if (!u.files().MenuCacheRead(cacheFile, false)) {
        // An unreadable or damaged cache file: set it aside and download the menus.
        c.glintarStatus = 0;
        Log(VorloCore::kError, QStringLiteral("Menu cache not usable, downloading the menus: ") + cacheFile);
        u.files().MenuCacheReject(cacheFile);
        d.cachedMenu = false;
        u.stateMachine().GoToState(CommState::RequestMenuCount);
        return;
    }
    u.BuildInterface();
    u.stateMachine().GoToState(CommState::Refresh);
    c.glintarStatus = 0;
}

// Asks for the next control of the selected menu that has a record, if any.
void pollSelectedMenu(Glintar &u, Connection &c, Download &d)
{
    const GLMenuPtr menu = (d.menuSelected >= 0 && d.menuSelected < u.GLMenus().size())
                               ? u.GLMenus().at(d.menuSelected)
                               : GLMenuPtr();
    if (!menu)
        return;
    Log(VorloCore::kDebug, QStringLiteral("Menu Refresh Request - Menu: ") + menu->menuName +
                               QStringLiteral(" (") + num(d.menuSelected) + QStringLiteral(")"));
    const QList<qint64> &list = menu->controlNumbers;
    d.menuRefreshControlIndex =
        u.stateMachine().GetNextMenuRefreshIndex(static_cast<int>(d.menuRefreshControlIndex + 1), list);
    // An empty list, a layout code at position 0 after the wrap, or a listed number without
    // a record: nothing to poll in this step.
    const qint64 n = d.menuRefreshControlIndex < list.size() ? list.at(d.menuRefreshControlIndex) : -1;
    const GLControlPtr control = (n >= 0 && n < GLProtocol::kMaxControlNumber) ? u.GLControls()[n] : nullptr;
    if (!control)
        return;
    const QString line = QStringLiteral("menuRefreshControlIndex: ") + num(d.menuRefreshControlIndex) +
                         QStringLiteral(" Control Number: ") + num(n);
    if (control->controlPUI == 19 || control->controlPUI == 10) {
        Log(VorloCore::kDebug, line + QStringLiteral(" String"));
        sendRequest(u, GLProtocol::kStringRequest, {n});
    } else {
        Log(VorloCore::kDebug, line);
        sendRequest(u, GLProtocol::kValueRequest, {n});
    }
    u.stateMachine().GoToState(CommState::AwaitRefresh);
    c.waitCycleCount = 0;
}

void refresh(Glintar &u, Connection &c, Download &d)
{
    pollSelectedMenu(u, c, d);
    // The companion's socket is read only here, by whichever unit is refreshing.
    CompanionHost &companion = u.services().companion();
    const QByteArray data = companion.readListener();
    if (!data.isEmpty())
        companion.ReceiveOculetMsg(data);
}

} // namespace

QString GlintarStateMachine::menuCacheFile() const
{
    return MenuCacheName::filePath(mUnit.services().host().cacheFolder(), mUnit.identity().modelNumber,
                                   mUnit.identity().swVersion, mUnit.identity().hwVersion);
}

int GlintarStateMachine::GetLastCntlNum() const
{
    for (int n = kGLControlCount - 1; n >= 0; --n)
        if (mUnit.GLControls()[n])
            return n;
    return -1;
}

bool GlintarStateMachine::GetNextCntlNum(int start)
{
    for (int n = std::max(start, 0); n <= GLProtocol::kMaxControlNumber; ++n) {
        if (mUnit.GLControls()[n]) {
            mDownload.controlDefReqNum = n;
            return true;
        }
    }
    return false;
}

int GlintarStateMachine::GetNextMenuRefreshIndex(int index, const QList<qint64> &controlNumbers) const
{
    for (qsizetype i = std::max(index, 0); i < controlNumbers.size(); ++i)
        if (controlNumbers.at(i) < GLProtocol::kMaxControlNumber)
            return static_cast<int>(i);
    // Past the end: wrap to the first position, whatever it holds.
    return 0;
}

void GlintarStateMachine::SetTiming(qint64 commPeriod)
{
    mConnection.interfaceStatus = 0;
    mConnection.commPeriod = commPeriod;
    mConnection.waitCycleTimeOut = static_cast<qint64>(200.0 / static_cast<double>(commPeriod));
}

void GlintarStateMachine::LinkOpened()
{
    GoToState(CommState::RequestWrenletHeader);
    mConnection.glintarStatus = 0;
    mConnection.commEnabled = true;
}

void GlintarStateMachine::Close()
{
    mConnection.commEnabled = false;
    mConnection.glintarStatus = 2;
    mConnection.interfaceStatus = 3;
    GoToState(CommState::Closed);
}

bool GlintarStateMachine::ReceiveReply(quint8 type, const QByteArray &packet)
{
    const CommState stateBefore = mCommControlState;
    const qint64 waitBefore = mConnection.waitCycleCount;
    if (ParseIncoming(type, packet))
        return true;
    GoToState(stateBefore);
    mConnection.waitCycleCount = waitBefore;
    return false;
}

void GlintarStateMachine::WaitUntilTryingTo(CommState state)
{
    ++mConnection.waitCycleCount;
    if (mConnection.waitCycleCount > mConnection.waitCycleTimeOut) {
        Log(VorloCore::kError, QStringLiteral("Timed out while waiting on CCS: ") + stateText(state));
        ++mConnection.waitCycleTimeOutCount;
        GoToState(state);
        // The lost reply will not come: without this the link's read/write counters stay
        // apart for good and discovery, which waits for them to meet, never runs again.
        if (mUnit.link().myHID())
            mUnit.link().myHID()->countReads = mUnit.link().myHID()->countWrites;
    }
}

void GlintarStateMachine::GLCommControl()
{
    if (!mConnection.commEnabled)
        return;
    if (mUnit.link().commSkip() > 0) {
        mUnit.link().setCommSkip(mUnit.link().commSkip() - 1);
        return;
    }
    // A step may close the unit and drop the registry's reference (firmware acknowledgements,
    // read and write errors); the object must outlive the step.
    const auto keepAlive = mUnit.weak_from_this().lock();

    if (mUnit.variant().kboot) {
        KBootCommControl();
        return;
    }
    // Period 4 acts on every second call only.
    if (mConnection.commPeriod > 2)
        mUnit.link().setCommSkip(mUnit.link().commSkip() +
                                 static_cast<qint64>((mConnection.commPeriod - 2) / 2.0));
    if (!mUnit.variant().simulated && mUnit.link().HIDManager())
        return;
    if (mUnit.link().PopMsgQueue())
        return;

    const QString wait = QStringLiteral(" waitCycleCount: ");
    // States that send a request: log, queue, start a full wait, go to the wait state.
    const auto request = [&](const QString &line, quint8 type, std::initializer_list<qint64> payload,
                             CommState next) {
        if (!line.isEmpty())
            Log(VorloCore::kDebug, line);
        sendRequest(mUnit, type, payload);
        mConnection.waitCycleCount = 0;
        GoToState(next);
    };
    const CommState afterChange = mUnit.myOculet() ? CommState::RequestSelection : CommState::Refresh;

    switch (mCommControlState) {
    case CommState::Inactive:
    case CommState::Closed:
        return;
    case CommState::Idle:
        sendRequest(mUnit, GLProtocol::kPresenceRequest);
        break;
    case CommState::RequestWrenletHeader:
        request(QStringLiteral("Requesting Wrenlet Header  waitCycleCount: ") +
                    num(mConnection.waitCycleCount),
                GLProtocol::kModule, {GLProtocol::kModuleHeaderRequest}, CommState::AwaitWrenletHeader);
        break;
    case CommState::AwaitWrenletHeader:
        WaitUntilTryingTo(CommState::RequestWrenletHeader);
        break;
    case CommState::RequestSystemInfo:
        request(QStringLiteral("Requesting system info") + wait + num(mConnection.waitCycleCount),
                GLProtocol::kSystemInfoRequest, {}, CommState::AwaitSystemInfo);
        break;
    case CommState::AwaitSystemInfo:
        WaitUntilTryingTo(CommState::RequestSystemInfo);
        break;
    case CommState::RequestHeader:
        request(QStringLiteral("Requesting Header") + wait + num(mConnection.waitCycleCount),
                GLProtocol::kHeaderRequest, {}, CommState::AwaitHeader);
        break;
    case CommState::AwaitHeader:
        WaitUntilTryingTo(CommState::RequestHeader);
        break;
    case CommState::RequestInitialSelection:
        Log(VorloCore::kDebug,
            QStringLiteral("Requesting initial screen selection") + wait + num(mConnection.waitCycleCount));
        mUnit.SendOculetSelectionReq();
        mConnection.waitCycleCount = 0;
        GoToState(CommState::AwaitInitialSelection);
        break;
    case CommState::AwaitInitialSelection:
        WaitUntilTryingTo(CommState::RequestInitialSelection);
        break;
    case CommState::RequestVersion:
        request(QStringLiteral("Requesting Version") + wait + num(mConnection.waitCycleCount),
                GLProtocol::kVersionRequest, {}, CommState::AwaitVersion);
        break;
    case CommState::AwaitVersion:
        WaitUntilTryingTo(CommState::RequestVersion);
        break;
    case CommState::RequestMenuCount:
        request(QString(), GLProtocol::kMenuCountRequest, {}, CommState::AwaitMenuCount);
        break;
    case CommState::AwaitMenuCount:
        WaitUntilTryingTo(CommState::RequestMenuCount);
        break;
    case CommState::RequestMenuHeader:
        request(QStringLiteral("Requesting Menu #: ") + num(mDownload.menuReqNumber) + wait +
                    num(mConnection.waitCycleCount),
                GLProtocol::kMenuHeaderRequest, {mDownload.menuReqNumber}, CommState::AwaitMenuHeader);
        break;
    case CommState::AwaitMenuHeader:
        awaitMenuHeader(mUnit, mDownload);
        break;
    case CommState::NextControlDef:
        nextControlDef(mUnit, mConnection, mDownload);
        break;
    case CommState::RequestControlDef:
        request(QStringLiteral("Requesting Control #: ") + num(mDownload.controlDefReqNum) + wait +
                    num(mConnection.waitCycleCount),
                GLProtocol::kControlDefRequest, {mDownload.controlDefReqNum}, CommState::AwaitControlDef);
        break;
    case CommState::AwaitControlDef:
        WaitUntilTryingTo(CommState::RequestControlDef);
        break;
    case CommState::RequestInitialString:
        request(QStringLiteral("Requesting Control string for Control #: ") +
                    num(mDownload.controlDefReqNum) + wait + num(mConnection.waitCycleCount),
                GLProtocol::kStringRequest, {mDownload.controlDefReqNum}, CommState::AwaitInitialString);
        break;
    case CommState::AwaitInitialString:
        WaitUntilTryingTo(CommState::RequestInitialString);
        break;
    case CommState::RequestInitialValue:
        request(QStringLiteral("Requesting Control Val #: ") + num(mDownload.controlDefReqNum) + wait +
                    num(mConnection.waitCycleCount),
                GLProtocol::kValueRequest, {mDownload.controlDefReqNum}, CommState::AwaitInitialValue);
        break;
    case CommState::AwaitInitialValue:
        WaitUntilTryingTo(CommState::RequestInitialValue);
        break;
    case CommState::RequestValueListItem:
        request(QStringLiteral("Requesting Val List, Control #: ") + num(mDownload.controlDefReqNum) +
                    QStringLiteral(" List Item #: ") + num(mDownload.controlValListItemReqNum) + wait +
                    num(mConnection.waitCycleCount),
                GLProtocol::kValueListItemRequest,
                {mDownload.controlDefReqNum, mDownload.controlValListItemReqNum},
                CommState::AwaitValueListItem);
        break;
    case CommState::AwaitValueListItem:
        WaitUntilTryingTo(CommState::RequestValueListItem);
        break;
    case CommState::LoadCache:
        loadCache(mUnit, mConnection, mDownload);
        break;
    case CommState::Refresh:
        refresh(mUnit, mConnection, mDownload);
        break;
    case CommState::AwaitRefresh:
        WaitUntilTryingTo(CommState::Refresh);
        break;
    case CommState::RequestSelection:
        if (mUnit.myOculet()) {
            mUnit.SendOculetSelectionReq();
            mConnection.waitCycleCount = 0;
            GoToState(CommState::AwaitSelection);
        }
        break;
    case CommState::AwaitSelection:
        WaitUntilTryingTo(CommState::RequestSelection);
        break;
    case CommState::SendUserChange:
    case CommState::SendQueuedChange:
        // The entry that timed out is not sent again; an empty queue goes on as after its last
        // answered change.
        if (mUnit.link().PopUserSetCntlQueue()) {
            mConnection.waitCycleCount = 0;
            GoToState(mCommControlState == CommState::SendUserChange ? CommState::AwaitUserChange
                                                                     : CommState::AwaitQueuedChange);
        } else {
            GoToState(afterChange);
        }
        break;
    case CommState::AwaitUserChange:
        WaitUntilTryingTo(CommState::SendUserChange);
        break;
    case CommState::AwaitQueuedChange:
        WaitUntilTryingTo(CommState::SendQueuedChange);
        break;
    case CommState::RequestRenameHeader:
        request(QStringLiteral("Rename Header Req"), GLProtocol::kHeaderRequest, {},
                CommState::AwaitRenameHeader);
        break;
    case CommState::AwaitRenameHeader:
        WaitUntilTryingTo(CommState::RequestRenameHeader);
        break;
    case CommState::Firmware:
        mUnit.services().firmware().Manager(mUnit);
        break;
    default:
        break;
    }
    // A request queued above leaves in this same step.
    (void)mUnit.link().PopMsgQueue();
}

void GlintarStateMachine::KBootCommControl()
{
    FirmwareHost &firmware = mUnit.services().firmware();
    // 18: the updater is waiting for the module's bootloader device to show up.
    if (firmware.updateState() == 18) {
        GoToState(CommState::Firmware);
        firmware.KBootReady(mUnit);
    }
    if (mCommControlState == CommState::Firmware)
        firmware.Manager(mUnit);
}
