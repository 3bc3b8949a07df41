// The connection state machine: one step of a unit. It walks a new unit through its
// identification and the download of its menus (or loads them from the menu cache), then polls
// the selected menu's controls one at a time, with the user's changes, the screen-selection
// report and the companion-link poll woven in. The reply parser moves each wait state on.

#include "device/GlintarStateMachine.h"
#include "core/VorloCore.h"
#include "device/GLProtocol.h"
#include "device/Glintar.h"
#include "device/GlintarReplyParser.h"
#include "device/MenuCacheName.h"

#include <algorithm>
#include <array>
#include <span>

using VorloCore::Log;

namespace {

using Connection = GlintarStateMachine::Connection;
using Download = GlintarStateMachine::Download;

QString num(qint64 n)
{
    return QString::number(n);
}

// A request of the state machine: type byte, then up to two payload bytes (low 8 bits of each
// number), queued with its exact length. Returns what was queued (type and payload).
QByteArray sendRequest(Glintar &unit, quint8 type, std::span<const qint64> payload = {})
{
    // Every state that reaches the dispatch works in a fresh zero-filled 60-byte buffer.
    QByteArray request(60, '\0');
    request[0] = static_cast<char>(type);
    int length = 1;
    for (const qint64 b : payload)
        request[length++] = static_cast<char>(b & 0xFF);
    unit.link().SendGLMsg(length, request);
    return request.left(length);
}

// One step of a unit in its current state: the unit, its state machine and the machine's counters.
struct Step {
    Glintar &unit;
    GlintarStateMachine &machine;
    Connection &connection;
    Download &download;
};
using StepFn = void (*)(const Step &);

// What a request state sends after its type byte, and which counters its log line names.
enum class Payload {
    None,
    ModuleHeader,   // the module's header request code
    Menu,           // the menu being downloaded
    Control,        // the control being downloaded
    ControlAndItem, // that control and its value-list item
};

// A request state: its log line (none without a text; the download's numbers follow it, then the
// wait count when logsWait), the request, and the wait state it goes to with a full wait.
struct Request {
    const char *line;
    bool logsWait;
    quint8 type;
    Payload payload;
    CommState next;
};

constexpr Request kWrenletHeaderRequest{"Requesting Wrenlet Header ", true, GLProtocol::kModule,
                                        Payload::ModuleHeader, CommState::AwaitWrenletHeader};
constexpr Request kSystemInfoRequest{"Requesting system info", true, GLProtocol::kSystemInfoRequest,
                                     Payload::None, CommState::AwaitSystemInfo};
constexpr Request kHeaderRequest{"Requesting Header", true, GLProtocol::kHeaderRequest, Payload::None,
                                 CommState::AwaitHeader};
constexpr Request kVersionRequest{"Requesting Version", true, GLProtocol::kVersionRequest, Payload::None,
                                  CommState::AwaitVersion};
constexpr Request kMenuCountRequest{nullptr, false, GLProtocol::kMenuCountRequest, Payload::None,
                                    CommState::AwaitMenuCount};
constexpr Request kMenuHeaderRequest{"Requesting Menu #: ", true, GLProtocol::kMenuHeaderRequest,
                                     Payload::Menu, CommState::AwaitMenuHeader};
constexpr Request kControlDefRequest{"Requesting Control #: ", true, GLProtocol::kControlDefRequest,
                                     Payload::Control, CommState::AwaitControlDef};
constexpr Request kInitialStringRequest{"Requesting Control string for Control #: ", true,
                                        GLProtocol::kStringRequest, Payload::Control,
                                        CommState::AwaitInitialString};
constexpr Request kInitialValueRequest{"Requesting Control Val #: ", true, GLProtocol::kValueRequest,
                                       Payload::Control, CommState::AwaitInitialValue};
constexpr Request kValueListItemRequest{"Requesting Val List, Control #: ", true,
                                        GLProtocol::kValueListItemRequest, Payload::ControlAndItem,
                                        CommState::AwaitValueListItem};
constexpr Request kCheckMenuCountRequest{"Checking the menu count", false, GLProtocol::kMenuCountRequest,
                                         Payload::None, CommState::AwaitCheckMenuCount};
constexpr Request kCheckMenuHeaderRequest{"Checking Menu #: ", true, GLProtocol::kMenuHeaderRequest,
                                          Payload::Menu, CommState::AwaitCheckMenuHeader};
constexpr Request kRenameHeaderRequest{"Rename Header Req", false, GLProtocol::kHeaderRequest, Payload::None,
                                       CommState::AwaitRenameHeader};

void ask(const Step &s, const Request &r)
{
    const Download &d = s.download;
    std::array<qint64, 2> payload{};
    std::size_t count = 0;
    QString line = r.line ? QString::fromLatin1(r.line) : QString();
    switch (r.payload) {
    case Payload::None:
        break;
    case Payload::ModuleHeader:
        payload = {GLProtocol::kModuleHeaderRequest};
        count = 1;
        break;
    case Payload::Menu:
        payload = {d.menuReqNumber};
        count = 1;
        line += num(d.menuReqNumber);
        break;
    case Payload::Control:
        payload = {d.controlDefReqNum};
        count = 1;
        line += num(d.controlDefReqNum);
        break;
    case Payload::ControlAndItem:
        payload = {d.controlDefReqNum, d.controlValListItemReqNum};
        count = 2;
        line += num(d.controlDefReqNum) + QStringLiteral(" List Item #: ") + num(d.controlValListItemReqNum);
        break;
    }
    if (r.logsWait)
        line += QStringLiteral(" waitCycleCount: ") + num(s.connection.waitCycleCount);
    if (!line.isEmpty())
        Log(VorloCore::kDebug, line);
    s.machine.requestSent(sendRequest(s.unit, r.type, std::span<const qint64>(payload).first(count)));
    s.machine.GoToState(r.next);
}

// The step of a request state.
template <const Request &R> void request(const Step &s)
{
    ask(s, R);
}

// The step of a wait state: count the wait down; on its time-out ask again in state Retry.
template <CommState Retry> void await(const Step &s)
{
    s.machine.WaitUntilTryingTo(Retry);
}

void idle(const Step &s)
{
    sendRequest(s.unit, GLProtocol::kPresenceRequest);
}

// The screen-selection report of a new unit (44) and of a unit with the link (23).
void askSelection(const Step &s, CommState next)
{
    s.unit.SendOculetSelectionReq();
    s.machine.requestSent(QByteArray(1, static_cast<char>(GLProtocol::kControlBlock)));
    s.machine.GoToState(next);
}

void requestInitialSelection(const Step &s)
{
    Log(VorloCore::kDebug, QStringLiteral("Requesting initial screen selection waitCycleCount: ") +
                               num(s.connection.waitCycleCount));
    askSelection(s, CommState::AwaitInitialSelection);
}

void requestSelection(const Step &s)
{
    if (s.unit.myOculet())
        askSelection(s, CommState::AwaitSelection);
}

// A unit with no menus (menu count 0) has no header to wait for: its panel is empty.
void awaitMenuHeader(const Step &s)
{
    Glintar &u = s.unit;
    const Download &d = s.download;
    if (d.menuReqNumber < 0 || d.menuReqNumber >= u.GLMenus().size() || !u.GLMenus().at(d.menuReqNumber)) {
        Log(VorloCore::kError, QStringLiteral("GL Unexpected Menu Header Response, current CCS:") +
                                   stateText(s.machine.commControlState()));
        s.download.controlDefReqNum = -1;
        s.machine.GoToState(CommState::NextControlDef);
        return;
    }
    s.machine.WaitUntilTryingTo(CommState::RequestMenuHeader);
}

// The next listed control to download, or the end of the download: the menus checked again
// before they are cached, then the panel and the refresh.
void nextControlDef(const Step &s)
{
    Glintar &u = s.unit;
    const Connection &c = s.connection;
    Download &d = s.download;
    ++d.controlDefReqNum;
    if (d.controlDefReqNum > GLProtocol::kMaxControlNumber) {
        Log(VorloCore::kInfo, u.identity().name +
                                  QStringLiteral(" - All Control Defs received. Wait Timeouts: ") +
                                  num(c.waitCycleTimeOutCount) + QStringLiteral("in: ") +
                                  num(u.currentTicks() - c.loadTimeStartTicks) + QStringLiteral("ticks"));
        if (s.machine.menuCacheFile().isEmpty())
            s.machine.menusChecked();
        else
            s.machine.GoToState(CommState::RequestCheckMenuCount);
    } else if (s.machine.GetNextCntlNum(static_cast<int>(d.controlDefReqNum))) {
        Log(VorloCore::kDebug, QStringLiteral("Requesting Next Control #: ") + num(d.controlDefReqNum));
        s.machine.GoToState(CommState::RequestControlDef);
    }
}

// Entered with waitCycleCount 10: the cache is loaded on the eleventh step here.
void loadCache(const Step &s)
{
    Glintar &u = s.unit;
    Connection &c = s.connection;
    if (c.waitCycleCount >= 1) {
        --c.waitCycleCount;
        return;
    }
    const QString cacheFile = s.machine.menuCacheFile();
    c.glintarStatus = 1;
    if (!u.files().MenuCacheRead(cacheFile, false)) {
        // An unreadable or damaged cache file: set it aside and download the menus.
        c.glintarStatus = 0;
        Log(VorloCore::kError, QStringLiteral("Menu cache not usable, downloading the menus: ") + cacheFile);
        u.files().MenuCacheReject(cacheFile);
        s.download.cachedMenu = false;
        s.machine.GoToState(CommState::RequestMenuCount);
        return;
    }
    c.glintarStatus = 0;
    // A unit under the same identity may hold other menus than the cache: they are compared first.
    s.machine.GoToState(CommState::RequestCheckMenuCount);
}

// Asks for the next control of the selected menu that has a record, if any.
void pollSelectedMenu(const Step &s)
{
    Glintar &u = s.unit;
    Download &d = s.download;
    const GLMenuPtr menu = (d.menuSelected >= 0 && d.menuSelected < u.GLMenus().size())
                               ? u.GLMenus().at(d.menuSelected)
                               : GLMenuPtr();
    if (!menu)
        return;
    Log(VorloCore::kDebug, QStringLiteral("Menu Refresh Request - Menu: ") + menu->menuName +
                               QStringLiteral(" (") + num(d.menuSelected) + QStringLiteral(")"));
    const QList<qint64> &list = menu->controlNumbers;
    d.menuRefreshControlIndex =
        s.machine.GetNextMenuRefreshIndex(static_cast<int>(d.menuRefreshControlIndex + 1), list);
    // An empty list, a layout code at position 0 after the wrap, or a listed number without
    // a record: nothing to poll in this step.
    const qint64 n = d.menuRefreshControlIndex < list.size() ? list.at(d.menuRefreshControlIndex) : -1;
    const GLControlPtr control = (n >= 0 && n < GLProtocol::kMaxControlNumber) ? u.GLControls()[n] : nullptr;
    if (!control)
        return;
    const QString line = QStringLiteral("menuRefreshControlIndex: ") + num(d.menuRefreshControlIndex) +
                         QStringLiteral(" Control Number: ") + num(n);
    const bool text = control->controlPUI == 19 || control->controlPUI == 10;
    Log(VorloCore::kDebug, text ? line + QStringLiteral(" String") : line);
    s.machine.requestSent(
        sendRequest(u, text ? GLProtocol::kStringRequest : GLProtocol::kValueRequest, std::array{n}));
    s.machine.GoToState(CommState::AwaitRefresh);
}

void refresh(const Step &s)
{
    pollSelectedMenu(s);
    // The companion's socket is read only here, by whichever unit is refreshing.
    CompanionHost &companion = s.unit.services().companion();
    const QByteArray data = companion.readListener();
    if (!data.isEmpty())
        companion.ReceiveOculetMsg(data);
}

// The user's change (47) or a queued one (49): the next entry of the queue goes out and its echo
// is awaited in state Await. The entry that timed out is not sent again; an empty queue goes on
// as after its last answered change.
template <CommState Await> void sendChange(const Step &s)
{
    // A settings replay hears of each change's end, answered or timed out, before the next.
    if constexpr (Await == CommState::AwaitQueuedChange)
        s.unit.files().ReplayNext();
    if (s.unit.link().PopUserSetCntlQueue()) {
        // Each change is a request of its own, never the one before asked again.
        s.machine.requestSent({});
        s.machine.GoToState(Await);
    } else {
        s.machine.GoToState(s.unit.myOculet() ? CommState::RequestSelection : CommState::Refresh);
    }
}

void firmware(const Step &s)
{
    s.unit.services().firmware().Manager(s.unit);
}

// Every state's step, by name. Inactive and Closed have none. The switch names each state
// exactly once: a state left out, or named twice, does not compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr StepFn stepOf(CommState state)
{
    switch (state) {
    case CommState::Inactive:
    case CommState::Closed:
        return nullptr;
    case CommState::Idle:
        return idle;
    case CommState::RequestWrenletHeader:
        return request<kWrenletHeaderRequest>;
    case CommState::AwaitWrenletHeader:
        return await<CommState::RequestWrenletHeader>;
    case CommState::RequestSystemInfo:
        return request<kSystemInfoRequest>;
    case CommState::AwaitSystemInfo:
        return await<CommState::RequestSystemInfo>;
    case CommState::RequestHeader:
        return request<kHeaderRequest>;
    case CommState::AwaitHeader:
        return await<CommState::RequestHeader>;
    case CommState::RequestInitialSelection:
        return requestInitialSelection;
    case CommState::AwaitInitialSelection:
        return await<CommState::RequestInitialSelection>;
    case CommState::RequestVersion:
        return request<kVersionRequest>;
    case CommState::AwaitVersion:
        return await<CommState::RequestVersion>;
    case CommState::RequestMenuCount:
        return request<kMenuCountRequest>;
    case CommState::AwaitMenuCount:
        return await<CommState::RequestMenuCount>;
    case CommState::RequestMenuHeader:
        return request<kMenuHeaderRequest>;
    case CommState::AwaitMenuHeader:
        return awaitMenuHeader;
    case CommState::NextControlDef:
        return nextControlDef;
    case CommState::RequestControlDef:
        return request<kControlDefRequest>;
    case CommState::AwaitControlDef:
        return await<CommState::RequestControlDef>;
    case CommState::RequestInitialString:
        return request<kInitialStringRequest>;
    case CommState::AwaitInitialString:
        return await<CommState::RequestInitialString>;
    case CommState::RequestInitialValue:
        return request<kInitialValueRequest>;
    case CommState::AwaitInitialValue:
        return await<CommState::RequestInitialValue>;
    case CommState::RequestValueListItem:
        return request<kValueListItemRequest>;
    case CommState::AwaitValueListItem:
        return await<CommState::RequestValueListItem>;
    case CommState::LoadCache:
        return loadCache;
    case CommState::Refresh:
        return refresh;
    case CommState::AwaitRefresh:
        return await<CommState::Refresh>;
    case CommState::RequestSelection:
        return requestSelection;
    case CommState::AwaitSelection:
        return await<CommState::RequestSelection>;
    case CommState::SendUserChange:
        return sendChange<CommState::AwaitUserChange>;
    case CommState::AwaitUserChange:
        return await<CommState::SendUserChange>;
    case CommState::SendQueuedChange:
        return sendChange<CommState::AwaitQueuedChange>;
    case CommState::AwaitQueuedChange:
        return await<CommState::SendQueuedChange>;
    case CommState::RequestRenameHeader:
        return request<kRenameHeaderRequest>;
    case CommState::AwaitRenameHeader:
        return await<CommState::RequestRenameHeader>;
    case CommState::Firmware:
        return firmware;
    case CommState::RequestCheckMenuCount:
        return request<kCheckMenuCountRequest>;
    case CommState::AwaitCheckMenuCount:
        return await<CommState::RequestCheckMenuCount>;
    case CommState::RequestCheckMenuHeader:
        return request<kCheckMenuHeaderRequest>;
    case CommState::AwaitCheckMenuHeader:
        return await<CommState::RequestCheckMenuHeader>;
    }
    return nullptr; // a number that names no state
}
#pragma GCC diagnostic pop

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
    if (!GlintarReplyParser(mUnit).parse(type, packet)) {
        GoToState(stateBefore);
        mConnection.waitCycleCount = waitBefore;
        return false;
    }
    if (!GLProtocol::isUnasked(type, packet.size() > 2 ? static_cast<quint8>(packet.at(2)) : 0)) {
        // Every reply moves its wait state on; one that leaves it where it was answered an
        // earlier request.
        const bool refusal = type == GLProtocol::kNotAcknowledged || type == GLProtocol::kUnsupportedMessage;
        if (mCommControlState != stateBefore)
            mWait.answered(waitBefore, waitLimit(), refusal);
        else if (refusal)
            mWait.lateRefusalCame();
    }
    if (mWait.heard())
        standingChanged();
    return true;
}

void GlintarStateMachine::requestSent(const QByteArray &request)
{
    mWait.asked(!request.isEmpty() && request == mInFlight);
    mInFlight = request;
    mConnection.waitCycleCount = 0;
}

qint64 GlintarStateMachine::polledControl() const
{
    const bool poll =
        mInFlight.size() == 2 && (static_cast<quint8>(mInFlight.at(0)) == GLProtocol::kValueRequest ||
                                  static_cast<quint8>(mInFlight.at(0)) == GLProtocol::kStringRequest);
    return poll && mCommControlState == CommState::AwaitRefresh ? static_cast<quint8>(mInFlight.at(1)) : -1;
}

void GlintarStateMachine::standingChanged()
{
    if (answering())
        Log(VorloCore::kInfo, mUnit.identity().name + QStringLiteral(" answers again"));
    else
        Log(VorloCore::kError, mUnit.identity().name + QStringLiteral(" does not answer; still asking"));
    mUnit.services().host().UpdateGLListItem(mUnit);
}

void GlintarStateMachine::expectCachedMenu()
{
    mConnection.waitCycleCount = 10;
    mDownload.cachedMenu = true;
    GoToState(CommState::LoadCache);
}

void GlintarStateMachine::menusCounted(quint8 count)
{
    mDownload.menuCount = count;
    mDownload.menuReqNumber = 0;
    mDownload.refusals = 0;
    GoToState(CommState::RequestMenuHeader);
}

void GlintarStateMachine::menuHeaderStored()
{
    if (mDownload.menuReqNumber >= static_cast<qint64>(mDownload.menuCount) - 1) {
        startControlDefs();
        return;
    }
    ++mDownload.menuReqNumber;
    GoToState(CommState::RequestMenuHeader);
}

void GlintarStateMachine::startControlDefs()
{
    mDownload.controlDefReqNum = -1;
    GoToState(CommState::NextControlDef);
}

void GlintarStateMachine::startValueList()
{
    mDownload.controlValListItemReqNum = 0;
    GoToState(CommState::RequestValueListItem);
}

void GlintarStateMachine::valueListItemStored(qint64 count)
{
    ++mDownload.controlValListItemReqNum;
    GoToState(mDownload.controlValListItemReqNum < count ? CommState::RequestValueListItem
                                                         : CommState::NextControlDef);
}

void GlintarStateMachine::checkMenuHeaders()
{
    mDownload.menuReqNumber = 0;
    if (mUnit.GLMenus().isEmpty())
        menusChecked();
    else
        GoToState(CommState::RequestCheckMenuHeader);
}

void GlintarStateMachine::menuHeaderChecked()
{
    if (mDownload.menuReqNumber + 1 >= mUnit.GLMenus().size()) {
        menusChecked();
        return;
    }
    ++mDownload.menuReqNumber;
    GoToState(CommState::RequestCheckMenuHeader);
}

void GlintarStateMachine::menusChecked()
{
    const QString cacheFile = mDownload.cachedMenu ? QString() : menuCacheFile();
    if (!cacheFile.isEmpty() && mDownload.refusals > 0)
        Log(VorloCore::kWarning, mUnit.identity().name + QStringLiteral(": the unit refused ") +
                                     QString::number(mDownload.refusals) +
                                     QStringLiteral(" of its download's requests; its menus are not cached"));
    // Without a cache file the next start downloads again; the failure has been logged.
    else if (!cacheFile.isEmpty())
        (void)mUnit.files().MenuCacheWrite(cacheFile);
    mUnit.BuildInterface();
    mUnit.services().host().UpdateGLListItem(mUnit);
    GoToState(CommState::Refresh);
}

void GlintarStateMachine::downloadAfresh(const QString &why)
{
    Log(VorloCore::kError, mUnit.identity().name + QStringLiteral(": ") + why +
                               QStringLiteral("; downloading the menus afresh"));
    if (mDownload.cachedMenu) {
        // The entry is not trusted any more: set aside, so no later start uses it either.
        mUnit.files().MenuCacheReject(menuCacheFile());
        mDownload.cachedMenu = false;
    }
    if (mConnection.interfaceStatus == 1) {
        // The panel built from the menus goes with them; the download builds a new one.
        mUnit.ReplacePanel();
        mConnection.interfaceStatus = 0;
    }
    mUnit.ClearGLMenus();
    mUnit.ClearGLControls();
    mDownload.menuCount = 0;
    mDownload.menuRefreshControlIndex = 0;
    mUnit.services().host().UpdateGLListItem(mUnit);
    GoToState(CommState::RequestMenuCount);
}

void GlintarStateMachine::WaitUntilTryingTo(CommState state)
{
    ++mConnection.waitCycleCount;
    if (mConnection.waitCycleCount <= waitLimit())
        return;
    mUnit.link().logNoise(UnitNoise::TimeOut, VorloCore::kError, [state] {
        return QStringLiteral("Timed out while waiting on CCS: ") + stateText(state);
    });
    ++mConnection.waitCycleTimeOutCount;
    GoToState(state);
    // The lost reply will not come: without this the link's read/write counters stay
    // apart for good and discovery, which waits for them to meet, never runs again.
    if (mUnit.link().myHID())
        mUnit.link().myHID()->writeOffOutstandingReplies();
    if (mWait.timedOut(mConnection.waitCycleCount))
        standingChanged();
}

void GlintarStateMachine::GLCommControl()
{
    if (!mConnection.commEnabled)
        return;
    if (mUnit.link().commSkip() > 0) {
        mUnit.link().countDownSkip();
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
        mUnit.link().skipSteps(static_cast<qint64>((mConnection.commPeriod - 2) / 2.0));
    if (!mUnit.variant().simulated &&
        mUnit.link().readWaitingReports() == GlintarLinkQueues::AfterReads::StepEnds)
        return;
    if (mUnit.link().PopMsgQueue())
        return;

    if (mCommControlState == CommState::Inactive || mCommControlState == CommState::Closed)
        return;
    if (const StepFn step = stepOf(mCommControlState))
        step(Step{mUnit, *this, mConnection, mDownload});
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
