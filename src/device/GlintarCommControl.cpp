// The connection state machine: one step of a unit. It walks a new unit through its
// identification and the download of its menus (or loads them from the menu cache), then polls
// the selected menu's controls one at a time, with the user's changes, the screen-selection
// report and the companion-link poll woven in. The reply parser moves each wait state on.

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

} // namespace

QString Glintar::menuCacheFile() const
{
    return MenuCacheName::filePath(UnitServices::host().cacheFolder(), modelNumber, swVersion, hwVersion);
}

int Glintar::GetLastCntlNum() const
{
    for (int n = kGLControlCount - 1; n >= 0; --n)
        if (GLControls[n])
            return n;
    return -1;
}

bool Glintar::GetNextCntlNum(int start)
{
    for (int n = std::max(start, 0); n <= GLProtocol::kMaxControlNumber; ++n) {
        if (GLControls[n]) {
            controlDefReqNum = n;
            return true;
        }
    }
    return false;
}

int Glintar::GetNextMenuRefreshIndex(int index, const QList<qint64> &controlNumbers) const
{
    for (qsizetype i = std::max(index, 0); i < controlNumbers.size(); ++i)
        if (controlNumbers.at(i) < GLProtocol::kMaxControlNumber)
            return static_cast<int>(i);
    // Past the end: wrap to the first position, whatever it holds.
    return 0;
}

void Glintar::WaitUntilTryingTo(int state)
{
    ++waitCycleCount;
    if (waitCycleCount > waitCycleTimeOut) {
        Log(VorloCore::kError, QStringLiteral("Timed out while waiting on CCS: ") + num(state));
        ++waitCycleTimeOutCount;
        commControlState = state;
        // The lost reply will not come: without this the link's read/write counters stay
        // apart for good and discovery, which waits for them to meet, never runs again.
        if (myHID)
            myHID->countReads = myHID->countWrites;
    }
}

void Glintar::GLCommControl()
{
    if (!commEnabled)
        return;
    if (commSkip > 0) {
        --commSkip;
        return;
    }
    // A step may close the unit and drop the registry's reference (firmware acknowledgements,
    // read and write errors); the object must outlive the step.
    const auto keepAlive = weak_from_this().lock();

    if (kboot) {
        KBootCommControl();
        return;
    }
    // Period 4 acts on every second call only.
    if (commPeriod > 2)
        commSkip += static_cast<qint64>((commPeriod - 2) / 2.0);
    if (!simulated && HIDManager())
        return;
    if (PopMsgQueue())
        return;

    const QString wait = QStringLiteral(" waitCycleCount: ");
    // States that send a request: log, queue, start a full wait, go to the wait state.
    const auto request = [&](const QString &line, quint8 type, std::initializer_list<qint64> payload,
                             qint64 next) {
        if (!line.isEmpty())
            Log(VorloCore::kDebug, line);
        sendRequest(*this, type, payload);
        waitCycleCount = 0;
        commControlState = next;
    };
    const qint64 afterChange = myOculet ? 23 : kStateRefresh;

    switch (commControlState) {
    case kStateInactive:
    case kStateClosed:
        return;
    case kStateIdle:
        sendRequest(*this, GLProtocol::kPresenceRequest);
        break;
    case 2:
        request(QStringLiteral("Requesting Wrenlet Header  waitCycleCount: ") + num(waitCycleCount),
                GLProtocol::kModule, {GLProtocol::kModuleHeaderRequest}, 3);
        break;
    case 3:
        WaitUntilTryingTo(2);
        break;
    case 4:
        request(QStringLiteral("Requesting system info") + wait + num(waitCycleCount),
                GLProtocol::kSystemInfoRequest, {}, 5);
        break;
    case 5:
        WaitUntilTryingTo(4);
        break;
    case 6:
        request(QStringLiteral("Requesting Header") + wait + num(waitCycleCount), GLProtocol::kHeaderRequest,
                {}, 7);
        break;
    case 7:
        WaitUntilTryingTo(6);
        break;
    case 44:
        Log(VorloCore::kDebug,
            QStringLiteral("Requesting initial screen selection") + wait + num(waitCycleCount));
        SendOculetSelectionReq();
        waitCycleCount = 0;
        commControlState = 45;
        break;
    case 45:
        WaitUntilTryingTo(44);
        break;
    case 8:
        request(QStringLiteral("Requesting Version") + wait + num(waitCycleCount),
                GLProtocol::kVersionRequest, {}, 9);
        break;
    case 9:
        WaitUntilTryingTo(8);
        break;
    case 10:
        request(QString(), GLProtocol::kMenuCountRequest, {}, 11);
        break;
    case 11:
        WaitUntilTryingTo(10);
        break;
    case 12:
        request(QStringLiteral("Requesting Menu #: ") + num(menuReqNumber) + wait + num(waitCycleCount),
                GLProtocol::kMenuHeaderRequest, {menuReqNumber}, 13);
        break;
    case 13:
        if (menuReqNumber < 0 || menuReqNumber >= GLMenus.size() || !GLMenus.at(menuReqNumber)) {
            // A unit with no menus (menu count 0) has no header to wait for: its panel is empty.
            Log(VorloCore::kError,
                QStringLiteral("GL Unexpected Menu Header Response, current CCS:") + num(commControlState));
            controlDefReqNum = -1;
            commControlState = 14;
            break;
        }
        WaitUntilTryingTo(12);
        break;
    case 14:
        ++controlDefReqNum;
        if (controlDefReqNum > GLProtocol::kMaxControlNumber) {
            Log(VorloCore::kInfo, name + QStringLiteral(" - All Control Defs received. Wait Timeouts: ") +
                                      num(waitCycleTimeOutCount) + QStringLiteral("in: ") +
                                      num(currentTicks() - loadTimeStartTicks) + QStringLiteral("ticks"));
            const QString cacheFile = menuCacheFile();
            if (!cacheFile.isEmpty())
                (void)MenuCacheWrite(cacheFile);
            BuildInterface();
            UnitServices::host().UpdateGLListItem(*this);
            commControlState = kStateRefresh;
        } else if (GetNextCntlNum(static_cast<int>(controlDefReqNum))) {
            Log(VorloCore::kDebug, QStringLiteral("Requesting Next Control #: ") + num(controlDefReqNum));
            commControlState = 15;
        }
        break;
    case 15:
        request(QStringLiteral("Requesting Control #: ") + num(controlDefReqNum) + wait + num(waitCycleCount),
                GLProtocol::kControlDefRequest, {controlDefReqNum}, 16);
        break;
    case 16:
        WaitUntilTryingTo(15);
        break;
    case 26:
        request(QStringLiteral("Requesting Control string for Control #: ") + num(controlDefReqNum) + wait +
                    num(waitCycleCount),
                GLProtocol::kStringRequest, {controlDefReqNum}, 27);
        break;
    case 27:
        WaitUntilTryingTo(26);
        break;
    case 19:
        request(QStringLiteral("Requesting Control Val #: ") + num(controlDefReqNum) + wait +
                    num(waitCycleCount),
                GLProtocol::kValueRequest, {controlDefReqNum}, 20);
        break;
    case 20:
        WaitUntilTryingTo(19);
        break;
    case 17:
        request(QStringLiteral("Requesting Val List, Control #: ") + num(controlDefReqNum) +
                    QStringLiteral(" List Item #: ") + num(controlValListItemReqNum) + wait +
                    num(waitCycleCount),
                GLProtocol::kValueListItemRequest, {controlDefReqNum, controlValListItemReqNum}, 18);
        break;
    case 18:
        WaitUntilTryingTo(17);
        break;
    case 46:
        // Entered with waitCycleCount 10: the cache is loaded on the eleventh step here.
        if (waitCycleCount >= 1) {
            --waitCycleCount;
            break;
        }
        {
            const QString cacheFile = menuCacheFile();
            glintarStatus = 1;
            if (!MenuCacheRead(cacheFile, false)) {
                // An unreadable or damaged cache file: set it aside and download the menus.
                glintarStatus = 0;
                Log(VorloCore::kError,
                    QStringLiteral("Menu cache not usable, downloading the menus: ") + cacheFile);
                MenuCacheReject(cacheFile);
                cachedMenu = false;
                commControlState = 10;
                break;
            }
            BuildInterface();
            commControlState = kStateRefresh;
            glintarStatus = 0;
        }
        break;
    case kStateRefresh: {
        const GLMenuPtr menu =
            (menuSelected >= 0 && menuSelected < GLMenus.size()) ? GLMenus.at(menuSelected) : GLMenuPtr();
        if (menu) {
            Log(VorloCore::kDebug, QStringLiteral("Menu Refresh Request - Menu: ") + menu->menuName +
                                       QStringLiteral(" (") + num(menuSelected) + QStringLiteral(")"));
            const QList<qint64> &list = menu->controlNumbers;
            menuRefreshControlIndex =
                GetNextMenuRefreshIndex(static_cast<int>(menuRefreshControlIndex + 1), list);
            // An empty list, a layout code at position 0 after the wrap, or a listed number without
            // a record: nothing to poll in this step.
            const qint64 n = menuRefreshControlIndex < list.size() ? list.at(menuRefreshControlIndex) : -1;
            const GLControlPtr control =
                (n >= 0 && n < GLProtocol::kMaxControlNumber) ? GLControls[n] : nullptr;
            if (control) {
                const QString line = QStringLiteral("menuRefreshControlIndex: ") +
                                     num(menuRefreshControlIndex) + QStringLiteral(" Control Number: ") +
                                     num(n);
                if (control->controlPUI == 19 || control->controlPUI == 10) {
                    Log(VorloCore::kDebug, line + QStringLiteral(" String"));
                    sendRequest(*this, GLProtocol::kStringRequest, {n});
                } else {
                    Log(VorloCore::kDebug, line);
                    sendRequest(*this, GLProtocol::kValueRequest, {n});
                }
                commControlState = 22;
                waitCycleCount = 0;
            }
        }
        // The companion's socket is read only here, by whichever unit is refreshing.
        CompanionHost &companion = UnitServices::companion();
        const QByteArray data = companion.readListener();
        if (!data.isEmpty())
            companion.ReceiveOculetMsg(data);
        break;
    }
    case 22:
        WaitUntilTryingTo(kStateRefresh);
        break;
    case 23:
        if (myOculet) {
            SendOculetSelectionReq();
            waitCycleCount = 0;
            commControlState = 24;
        }
        break;
    case 24:
        WaitUntilTryingTo(23);
        break;
    case 47:
    case 49:
        // The entry that timed out is not sent again; an empty queue goes on as after its last
        // answered change.
        if (PopUserSetCntlQueue()) {
            waitCycleCount = 0;
            commControlState = commControlState + 1;
        } else {
            commControlState = afterChange;
        }
        break;
    case 48:
        WaitUntilTryingTo(47);
        break;
    case 50:
        WaitUntilTryingTo(49);
        break;
    case 28:
        request(QStringLiteral("Rename Header Req"), GLProtocol::kHeaderRequest, {}, 29);
        break;
    case 29:
        WaitUntilTryingTo(28);
        break;
    case kStateFirmware:
        UnitServices::firmware().Manager(*this);
        break;
    default:
        break;
    }
    // A request queued above leaves in this same step.
    (void)PopMsgQueue();
}
