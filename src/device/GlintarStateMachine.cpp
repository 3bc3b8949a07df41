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
    unit.SendGLMsg(length, request);
}

// A unit with no menus (menu count 0) has no header to wait for: its panel is empty.
void awaitMenuHeader(Glintar &u)
{
    if (u.menuReqNumber() < 0 || u.menuReqNumber() >= u.GLMenus.size() || !u.GLMenus.at(u.menuReqNumber())) {
        Log(VorloCore::kError, QStringLiteral("GL Unexpected Menu Header Response, current CCS:") +
                                   stateText(u.commControlState()));
        u.setControlDefReqNum(-1);
        u.GoToState(CommState::NextControlDef);
        return;
    }
    u.WaitUntilTryingTo(CommState::RequestMenuHeader);
}

// The next listed control to download, or the end of the download: cache, panel, refresh.
void nextControlDef(Glintar &u)
{
    u.setControlDefReqNum(u.controlDefReqNum() + 1);
    if (u.controlDefReqNum() > GLProtocol::kMaxControlNumber) {
        Log(VorloCore::kInfo, u.name() + QStringLiteral(" - All Control Defs received. Wait Timeouts: ") +
                                  num(u.waitCycleTimeOutCount()) + QStringLiteral("in: ") +
                                  num(u.currentTicks() - u.loadTimeStartTicks()) + QStringLiteral("ticks"));
        const QString cacheFile = u.menuCacheFile();
        // Without a cache file the next start downloads again; the failure has been logged.
        if (!cacheFile.isEmpty())
            (void)u.MenuCacheWrite(cacheFile);
        u.BuildInterface();
        u.services().host().UpdateGLListItem(u);
        u.GoToState(CommState::Refresh);
    } else if (u.GetNextCntlNum(static_cast<int>(u.controlDefReqNum()))) {
        Log(VorloCore::kDebug, QStringLiteral("Requesting Next Control #: ") + num(u.controlDefReqNum()));
        u.GoToState(CommState::RequestControlDef);
    }
}

// Entered with waitCycleCount 10: the cache is loaded on the eleventh step here.
void loadCache(Glintar &u)
{
    if (u.waitCycleCount() >= 1) {
        u.setWaitCycleCount(u.waitCycleCount() - 1);
        return;
    }
    const QString cacheFile = u.menuCacheFile();
    u.setGlintarStatus(1);
    if (!u.MenuCacheRead(cacheFile, false)) {
        // An unreadable or damaged cache file: set it aside and download the menus.
        u.setGlintarStatus(0);
        Log(VorloCore::kError, QStringLiteral("Menu cache not usable, downloading the menus: ") + cacheFile);
        u.MenuCacheReject(cacheFile);
        u.setCachedMenu(false);
        u.GoToState(CommState::RequestMenuCount);
        return;
    }
    u.BuildInterface();
    u.GoToState(CommState::Refresh);
    u.setGlintarStatus(0);
}

// Asks for the next control of the selected menu that has a record, if any.
void pollSelectedMenu(Glintar &u)
{
    const GLMenuPtr menu = (u.menuSelected() >= 0 && u.menuSelected() < u.GLMenus.size())
                               ? u.GLMenus.at(u.menuSelected())
                               : GLMenuPtr();
    if (!menu)
        return;
    Log(VorloCore::kDebug, QStringLiteral("Menu Refresh Request - Menu: ") + menu->menuName +
                               QStringLiteral(" (") + num(u.menuSelected()) + QStringLiteral(")"));
    const QList<qint64> &list = menu->controlNumbers;
    u.setMenuRefreshControlIndex(
        u.GetNextMenuRefreshIndex(static_cast<int>(u.menuRefreshControlIndex() + 1), list));
    // An empty list, a layout code at position 0 after the wrap, or a listed number without
    // a record: nothing to poll in this step.
    const qint64 n = u.menuRefreshControlIndex() < list.size() ? list.at(u.menuRefreshControlIndex()) : -1;
    const GLControlPtr control = (n >= 0 && n < GLProtocol::kMaxControlNumber) ? u.GLControls[n] : nullptr;
    if (!control)
        return;
    const QString line = QStringLiteral("menuRefreshControlIndex: ") + num(u.menuRefreshControlIndex()) +
                         QStringLiteral(" Control Number: ") + num(n);
    if (control->controlPUI == 19 || control->controlPUI == 10) {
        Log(VorloCore::kDebug, line + QStringLiteral(" String"));
        sendRequest(u, GLProtocol::kStringRequest, {n});
    } else {
        Log(VorloCore::kDebug, line);
        sendRequest(u, GLProtocol::kValueRequest, {n});
    }
    u.GoToState(CommState::AwaitRefresh);
    u.setWaitCycleCount(0);
}

void refresh(Glintar &u)
{
    pollSelectedMenu(u);
    // The companion's socket is read only here, by whichever unit is refreshing.
    CompanionHost &companion = u.services().companion();
    const QByteArray data = companion.readListener();
    if (!data.isEmpty())
        companion.ReceiveOculetMsg(data);
}

} // namespace

QString GlintarStateMachine::menuCacheFile() const
{
    return MenuCacheName::filePath(unit.services().host().cacheFolder(), unit.modelNumber(), unit.swVersion(),
                                   unit.hwVersion());
}

int GlintarStateMachine::GetLastCntlNum() const
{
    for (int n = kGLControlCount - 1; n >= 0; --n)
        if (unit.GLControls[n])
            return n;
    return -1;
}

bool GlintarStateMachine::GetNextCntlNum(int start)
{
    for (int n = std::max(start, 0); n <= GLProtocol::kMaxControlNumber; ++n) {
        if (unit.GLControls[n]) {
            unit.setControlDefReqNum(n);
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

void GlintarStateMachine::WaitUntilTryingTo(CommState state)
{
    unit.setWaitCycleCount(unit.waitCycleCount() + 1);
    if (unit.waitCycleCount() > unit.waitCycleTimeOut()) {
        Log(VorloCore::kError, QStringLiteral("Timed out while waiting on CCS: ") + stateText(state));
        unit.setWaitCycleTimeOutCount(unit.waitCycleTimeOutCount() + 1);
        unit.GoToState(state);
        // The lost reply will not come: without this the link's read/write counters stay
        // apart for good and discovery, which waits for them to meet, never runs again.
        if (unit.myHID())
            unit.myHID()->countReads = unit.myHID()->countWrites;
    }
}

void GlintarStateMachine::GLCommControl()
{
    if (!unit.commEnabled())
        return;
    if (unit.commSkip() > 0) {
        unit.setCommSkip(unit.commSkip() - 1);
        return;
    }
    // A step may close the unit and drop the registry's reference (firmware acknowledgements,
    // read and write errors); the object must outlive the step.
    const auto keepAlive = unit.weak_from_this().lock();

    if (unit.kboot()) {
        KBootCommControl();
        return;
    }
    // Period 4 acts on every second call only.
    if (unit.commPeriod() > 2)
        unit.setCommSkip(unit.commSkip() + static_cast<qint64>((unit.commPeriod() - 2) / 2.0));
    if (!unit.simulated() && unit.HIDManager())
        return;
    if (unit.PopMsgQueue())
        return;

    const QString wait = QStringLiteral(" waitCycleCount: ");
    // States that send a request: log, queue, start a full wait, go to the wait state.
    const auto request = [&](const QString &line, quint8 type, std::initializer_list<qint64> payload,
                             CommState next) {
        if (!line.isEmpty())
            Log(VorloCore::kDebug, line);
        sendRequest(unit, type, payload);
        unit.setWaitCycleCount(0);
        unit.GoToState(next);
    };
    const CommState afterChange = unit.myOculet() ? CommState::RequestSelection : CommState::Refresh;

    switch (unit.commControlState()) {
    case CommState::Inactive:
    case CommState::Closed:
        return;
    case CommState::Idle:
        sendRequest(unit, GLProtocol::kPresenceRequest);
        break;
    case CommState::RequestWrenletHeader:
        request(QStringLiteral("Requesting Wrenlet Header  waitCycleCount: ") + num(unit.waitCycleCount()),
                GLProtocol::kModule, {GLProtocol::kModuleHeaderRequest}, CommState::AwaitWrenletHeader);
        break;
    case CommState::AwaitWrenletHeader:
        WaitUntilTryingTo(CommState::RequestWrenletHeader);
        break;
    case CommState::RequestSystemInfo:
        request(QStringLiteral("Requesting system info") + wait + num(unit.waitCycleCount()),
                GLProtocol::kSystemInfoRequest, {}, CommState::AwaitSystemInfo);
        break;
    case CommState::AwaitSystemInfo:
        WaitUntilTryingTo(CommState::RequestSystemInfo);
        break;
    case CommState::RequestHeader:
        request(QStringLiteral("Requesting Header") + wait + num(unit.waitCycleCount()),
                GLProtocol::kHeaderRequest, {}, CommState::AwaitHeader);
        break;
    case CommState::AwaitHeader:
        WaitUntilTryingTo(CommState::RequestHeader);
        break;
    case CommState::RequestInitialSelection:
        Log(VorloCore::kDebug,
            QStringLiteral("Requesting initial screen selection") + wait + num(unit.waitCycleCount()));
        unit.SendOculetSelectionReq();
        unit.setWaitCycleCount(0);
        unit.GoToState(CommState::AwaitInitialSelection);
        break;
    case CommState::AwaitInitialSelection:
        WaitUntilTryingTo(CommState::RequestInitialSelection);
        break;
    case CommState::RequestVersion:
        request(QStringLiteral("Requesting Version") + wait + num(unit.waitCycleCount()),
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
        request(QStringLiteral("Requesting Menu #: ") + num(unit.menuReqNumber()) + wait +
                    num(unit.waitCycleCount()),
                GLProtocol::kMenuHeaderRequest, {unit.menuReqNumber()}, CommState::AwaitMenuHeader);
        break;
    case CommState::AwaitMenuHeader:
        awaitMenuHeader(unit);
        break;
    case CommState::NextControlDef:
        nextControlDef(unit);
        break;
    case CommState::RequestControlDef:
        request(QStringLiteral("Requesting Control #: ") + num(unit.controlDefReqNum()) + wait +
                    num(unit.waitCycleCount()),
                GLProtocol::kControlDefRequest, {unit.controlDefReqNum()}, CommState::AwaitControlDef);
        break;
    case CommState::AwaitControlDef:
        WaitUntilTryingTo(CommState::RequestControlDef);
        break;
    case CommState::RequestInitialString:
        request(QStringLiteral("Requesting Control string for Control #: ") + num(unit.controlDefReqNum()) +
                    wait + num(unit.waitCycleCount()),
                GLProtocol::kStringRequest, {unit.controlDefReqNum()}, CommState::AwaitInitialString);
        break;
    case CommState::AwaitInitialString:
        WaitUntilTryingTo(CommState::RequestInitialString);
        break;
    case CommState::RequestInitialValue:
        request(QStringLiteral("Requesting Control Val #: ") + num(unit.controlDefReqNum()) + wait +
                    num(unit.waitCycleCount()),
                GLProtocol::kValueRequest, {unit.controlDefReqNum()}, CommState::AwaitInitialValue);
        break;
    case CommState::AwaitInitialValue:
        WaitUntilTryingTo(CommState::RequestInitialValue);
        break;
    case CommState::RequestValueListItem:
        request(QStringLiteral("Requesting Val List, Control #: ") + num(unit.controlDefReqNum()) +
                    QStringLiteral(" List Item #: ") + num(unit.controlValListItemReqNum()) + wait +
                    num(unit.waitCycleCount()),
                GLProtocol::kValueListItemRequest, {unit.controlDefReqNum(), unit.controlValListItemReqNum()},
                CommState::AwaitValueListItem);
        break;
    case CommState::AwaitValueListItem:
        WaitUntilTryingTo(CommState::RequestValueListItem);
        break;
    case CommState::LoadCache:
        loadCache(unit);
        break;
    case CommState::Refresh:
        refresh(unit);
        break;
    case CommState::AwaitRefresh:
        WaitUntilTryingTo(CommState::Refresh);
        break;
    case CommState::RequestSelection:
        if (unit.myOculet()) {
            unit.SendOculetSelectionReq();
            unit.setWaitCycleCount(0);
            unit.GoToState(CommState::AwaitSelection);
        }
        break;
    case CommState::AwaitSelection:
        WaitUntilTryingTo(CommState::RequestSelection);
        break;
    case CommState::SendUserChange:
    case CommState::SendQueuedChange:
        // The entry that timed out is not sent again; an empty queue goes on as after its last
        // answered change.
        if (unit.PopUserSetCntlQueue()) {
            unit.setWaitCycleCount(0);
            unit.GoToState(unit.commControlState() == CommState::SendUserChange
                               ? CommState::AwaitUserChange
                               : CommState::AwaitQueuedChange);
        } else {
            unit.GoToState(afterChange);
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
        unit.services().firmware().Manager(unit);
        break;
    default:
        break;
    }
    // A request queued above leaves in this same step.
    (void)unit.PopMsgQueue();
}

void GlintarStateMachine::KBootCommControl()
{
    FirmwareHost &firmware = unit.services().firmware();
    // 18: the updater is waiting for the module's bootloader device to show up.
    if (firmware.updateState() == 18) {
        unit.GoToState(CommState::Firmware);
        firmware.KBootReady(unit);
    }
    if (unit.commControlState() == CommState::Firmware)
        firmware.Manager(unit);
}
