#include "device/GlintarReplyParser.h"
#include "core/VorloCore.h"
#include "device/GLFrame.h"
#include "device/GLProtocol.h"
#include "device/GLReply.h"
#include "device/Glintar.h"
#include "ipc/ControlBlock.h"

#include <QFileInfo>

using VorloCore::Log;
namespace P = GLProtocol;

namespace {

QString decimal(qint64 n)
{
    return QString::number(n);
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The record of control number n, or nullptr where the unit has none (or n is no index).
GLControlPtr controlAt(const Glintar &unit, qint64 n)
{
    return (n >= 0 && n < kGLControlCount) ? unit.GLControls()[n] : nullptr;
}

// One reply being applied: the unit, the state it arrived in and the services it may reach.
struct Reply {
    Glintar &unit;
    CommState state;
    UnitHost &host;
    FirmwareHost &firmware;
    GlintarStateMachine &machine;

    [[nodiscard]] const GlintarStateMachine::Download &download() const { return machine.download(); }
    // The menu whose header the download asks for; none when the unit holds no menu at that place.
    [[nodiscard]] GLMenuPtr menuInFlight() const
    {
        const qint64 index = download().menuReqNumber;
        return index >= 0 && index < unit.GLMenus().size() ? unit.GLMenus().at(index) : GLMenuPtr();
    }

    void unexpected(const char *text) const
    {
        Log(VorloCore::kError, QLatin1String(text) + stateText(state));
    }
    // A reply that answers an earlier request than the one in flight (it came after its time-out,
    // or the request went out twice): dropped, the wait goes on.
    void stale(const QString &what) const
    {
        Log(VorloCore::kWarning, QStringLiteral("Late reply dropped: ") + what +
                                     QStringLiteral(", current CCS:") + stateText(state));
    }
};

// Idle: the unit only answers presence requests until another part of the program sets a state.
void enterIdle(Glintar &unit)
{
    unit.stateMachine().GoToState(CommState::Idle);
    // A reply that was outstanding will not be waited for any more; discovery waits for the
    // link's read and write counters to meet.
    if (unit.link().myHID())
        unit.link().myHID()->writeOffOutstandingReplies();
}

// Where a handled refresh or change answer goes when no queued change is waiting.
CommState afterAnswer(const Glintar &unit)
{
    return unit.myOculet() ? CommState::RequestSelection : CommState::Refresh;
}

// The common end of the value and string replies: the control has had its answer, and the
// selected menu may bring its page back into view.
void controlAnswered(Glintar &unit, const GLControlPtr &control)
{
    if (!control)
        return;
    control->dirty = false;
    if (unit.menuContainer() && unit.menuContainer()->menuTabPanelVisible() &&
        unit.stateMachine().download().menuSelected >= 0 &&
        unit.stateMachine().download().menuSelected < unit.GLMenus().size() &&
        unit.GLMenus().at(unit.stateMachine().download().menuSelected))
        unit.GLMenus().at(unit.stateMachine().download().menuSelected)->Update();
}

// The shared ending of a value or string echo in the refresh wait (22) and the two change waits
// (48, 50), in two halves around storing the answer. echoBegins logs the state's line (the refresh
// wait's own line given by the caller, none when empty) and says whether the state is one of the
// three; echoEnds picks the next state and starts a fresh wait.
bool echoBegins(const Reply &r, qint64 control, const QString &refreshLine)
{
    QString line;
    switch (r.state) {
    case CommState::AwaitRefresh:
        line = refreshLine;
        break;
    case CommState::AwaitUserChange:
        line = QStringLiteral("User Changed Value for Control: ") + decimal(control);
        break;
    case CommState::AwaitQueuedChange:
        line = QStringLiteral("Changed Value for Control: ") + decimal(control);
        break;
    default:
        return false;
    }
    if (!line.isEmpty())
        Log(VorloCore::kDebug, line);
    return true;
}

void echoEnds(const Reply &r)
{
    Glintar &u = r.unit;
    const bool queued = !u.link().userSetControlQueue().isEmpty();
    if (r.state == CommState::AwaitRefresh && queued)
        u.stateMachine().GoToState(CommState::SendUserChange);
    else if (r.state == CommState::AwaitQueuedChange && queued)
        u.stateMachine().GoToState(CommState::SendQueuedChange);
    else
        u.stateMachine().GoToState(afterAnswer(u));
    r.machine.restartWait();
}

// Hands a block with a good checksum to the unit's screen-selection link when it is a whole
// block of the table; any other is dropped, with one line for a run of them.
void deliverControlBlock(const Reply &r, const QByteArray &block)
{
    if (!ControlBlock::examine(block).whole) {
        if (r.machine.blockOutsideTable())
            Log(VorloCore::kError,
                QStringLiteral("Control block outside the table dropped (and any that follow "
                               "until a good one): ") +
                    QString::fromLatin1(block.toHex()));
        return;
    }
    r.machine.blockOfTable();
    if (r.unit.myOculet())
        r.unit.myOculet()->ReceiveControlBlock(block);
}

// A refusal (not acknowledged, unsupported) names no request: it answers the one in flight only
// while no reply of an earlier request may still come. Otherwise it is dropped with a line.
bool refusalPlaced(const Reply &r, const char *what)
{
    if (r.machine.placesRefusal())
        return true;
    r.stale(QLatin1String(what));
    return false;
}

void unsupported(Reply &r, quint8 type)
{
    Log(VorloCore::kError, QStringLiteral("Unsupported Message: ") + decimal(type));
    const bool answers = r.state == CommState::AwaitInitialSelection ||
                         r.state == CommState::AwaitWrenletHeader || r.state == CommState::AwaitSystemInfo;
    if (!answers || !refusalPlaced(r, "unsupported message"))
        return;
    if (r.state == CommState::AwaitInitialSelection) {
        Log(VorloCore::kInfo, QStringLiteral("Initial screen select query failed, this is not a Oculet"));
        r.unit.stateMachine().GoToState(CommState::RequestVersion);
    } else if (r.state == CommState::AwaitWrenletHeader) {
        Log(VorloCore::kInfo, QStringLiteral("Wrenlet Header Req Failed, No Wrenlet Connected"));
        r.unit.stateMachine().GoToState(CommState::RequestSystemInfo);
    } else if (r.state == CommState::AwaitSystemInfo) {
        Log(VorloCore::kInfo, QStringLiteral("System Info Req Failed, Assume Version 1"));
        r.unit.ProtocolVersionKnown(1);
        r.unit.stateMachine().GoToState(CommState::RequestHeader);
    }
}

bool systemInfo(Reply &r, const QByteArray &packet)
{
    if (r.state != CommState::AwaitSystemInfo) {
        r.unexpected("GL Unexpected Header Response, current CCS:");
        return true;
    }
    const auto d = GLReply::decodeSystemInfo(packet);
    if (!d)
        return false;
    r.unit.ProtocolVersionKnown(d->protocolVersion);
    r.unit.stateMachine().GoToState(CommState::RequestHeader);
    return true;
}

bool header(Reply &r, const QByteArray &packet)
{
    const auto d = GLReply::decodeHeader(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    u.HeaderReceived(*d);
    Log(VorloCore::kInfo, QStringLiteral("GL Header Response: ") + u.identity().modelNumber +
                              QStringLiteral(" - ") + u.identity().modelName + QStringLiteral(", ") +
                              u.identity().name);
    r.host.UpdateGLList();
    if (r.state == CommState::AwaitHeader) {
        u.stateMachine().GoToState(CommState::RequestInitialSelection);
    } else if (r.state == CommState::AwaitRenameHeader) {
        r.host.UpdateGLList();
        u.stateMachine().GoToState(CommState::Refresh);
    } else {
        r.unexpected("GL Unexpected Header Response, current CCS:");
    }
    return true;
}

bool version(Reply &r, const QByteArray &packet)
{
    if (r.state != CommState::AwaitVersion) {
        r.unexpected("GL Unexpected Version Response, current CCS:");
        return true;
    }
    const auto d = GLReply::decodeVersion(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    u.VersionReceived(*d);
    Log(VorloCore::kInfo, QStringLiteral("GL Version Response: ") + u.identity().swVersion +
                              QStringLiteral(", ") + u.identity().hwVersion + QStringLiteral(", ") +
                              u.identity().serialNumber + QStringLiteral("    FAST?!:") +
                              u.identity().kernelFast);
    if (!u.identity().serialNumber.isEmpty() &&
        sameText(u.identity().serialNumber, r.firmware.targetSerialNumber())) {
        Log(VorloCore::kInfo, QStringLiteral("This is the droid we're looking for!"));
        r.firmware.TargetReacquired(u);
        u.stateMachine().GoToState(CommState::Firmware);
        return true;
    }
    const QString cacheFile = u.stateMachine().menuCacheFile();
    if (!cacheFile.isEmpty() && QFileInfo(cacheFile).isFile()) {
        r.machine.expectCachedMenu();
    } else {
        u.stateMachine().GoToState(CommState::RequestMenuCount);
    }
    r.host.UpdateGLListItem(u);
    return true;
}

// The count asked for again (state 54): the menus held are the unit's only if it has as many.
bool checkedMenuCount(Reply &r, const QByteArray &packet)
{
    const auto d = GLReply::decodeMenuCount(packet);
    if (!d)
        return false;
    const qsizetype held = r.unit.GLMenus().size();
    if (d->count != held)
        r.machine.downloadAfresh(QStringLiteral("the unit has ") + decimal(d->count) +
                                 QStringLiteral(" menus, not ") + decimal(held));
    else
        r.machine.checkMenuHeaders();
    return true;
}

// A menu header answers only the menu asked for; another one is dropped with a line.
bool headerAwaited(const Reply &r, quint8 menuNumber)
{
    if (r.machine.awaitsMenu(menuNumber))
        return true;
    r.stale(QStringLiteral("menu header ") + decimal(menuNumber));
    return false;
}

// A header asked for again (state 56): the menu held must list the same entries under the same
// name.
bool checkedMenuHeader(Reply &r, const QByteArray &packet)
{
    const auto d = GLReply::decodeMenuHeader(packet);
    if (!d)
        return false;
    if (!headerAwaited(r, d->menuNumber))
        return true;
    const GLMenuPtr menu = r.menuInFlight();
    if (!menu || menu->controlNumbers != d->entries || menu->menuName != d->menuName)
        r.machine.downloadAfresh(QStringLiteral("menu ") + decimal(r.download().menuReqNumber) +
                                 QStringLiteral(" is not the one held"));
    else
        r.machine.menuHeaderChecked();
    return true;
}

bool menuCountReply(Reply &r, const QByteArray &packet)
{
    if (r.state == CommState::AwaitCheckMenuCount)
        return checkedMenuCount(r, packet);
    if (r.state != CommState::AwaitMenuCount) {
        r.unexpected("GL Unexpected Menu Count Response, current CCS:");
        return true;
    }
    const auto d = GLReply::decodeMenuCount(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    u.ClearGLMenus();
    for (int i = 0; i < d->count; ++i)
        u.AppendGLMenu(std::make_shared<GLMenu>(u.weak_from_this()));
    Log(VorloCore::kInfo,
        QStringLiteral("Menu Count Response: ") + decimal(d->count) + QStringLiteral(" Menu(s)"));
    r.machine.menusCounted(d->count);
    r.host.UpdateGLListItem(u);
    return true;
}

bool menuHeader(Reply &r, const QByteArray &packet)
{
    if (r.state == CommState::AwaitCheckMenuHeader)
        return checkedMenuHeader(r, packet);
    if (r.state != CommState::AwaitMenuHeader) {
        r.unexpected("GL Unexpected Menu Header Response, current CCS:");
        return true;
    }
    Glintar &u = r.unit;
    const GLMenuPtr menu = r.menuInFlight();
    if (!menu) {
        // No menu to fill (the unit reported none): go on to an empty panel.
        r.unexpected("GL Unexpected Menu Header Response, current CCS:");
        r.machine.startControlDefs();
        return true;
    }
    const auto d = GLReply::decodeMenuHeader(packet);
    if (!d)
        return false;
    if (!headerAwaited(r, d->menuNumber))
        return true;
    menu->menuNumber = d->menuNumber;
    menu->controlCount = d->entries.size();
    for (const qint64 v : d->entries) {
        menu->controlNumbers.append(v);
        // 201..255 are layout codes and get no record.
        if (v <= P::kMaxControlNumber) {
            auto control = std::make_shared<GLControl>();
            control->controlNumber = static_cast<quint8>(v);
            u.SetGLControl(v, control);
        }
    }
    menu->menuName = d->menuName;
    Log(VorloCore::kInfo, QStringLiteral("Menu Header Response: #: ") + decimal(menu->menuNumber) +
                              QStringLiteral(" ") + menu->menuName + QStringLiteral(" ControlCount: ") +
                              decimal(d->entries.size()));
    r.machine.menuHeaderStored();
    return true;
}

bool controlDef(Reply &r, const QByteArray &packet)
{
    if (r.state != CommState::AwaitControlDef) {
        r.unexpected("GL Unexpected Control Def Response, current CCS:");
        return true;
    }
    Log(VorloCore::kInfo, QStringLiteral("Control Def Received"));
    Glintar &u = r.unit;
    const GLControlPtr c = controlAt(u, r.download().controlDefReqNum);
    if (!c) {
        // Only listed controls are asked for; should the record be gone, move on.
        u.stateMachine().GoToState(CommState::NextControlDef);
        return true;
    }
    const auto d = GLReply::decodeControlDef(packet);
    if (!d)
        return false;
    if (!r.machine.awaitsControl(d->control)) {
        r.stale(QStringLiteral("definition of control ") + decimal(d->control));
        return true;
    }
    c->controlName = d->name;
    c->controlValueMin = d->minimum;
    c->controlValueMax = d->maximum;
    c->controlValueDefault = d->defaultValue;
    c->controlPUI = d->pui;
    // 1 and 17: the read-only text box and the colour lamp.
    c->controlModifiable = !(d->pui == 1 || d->pui == 17);
    c->controlDecimalPlaces = d->decimals;
    c->controlUnitName = d->unitName;
    c->controlValueListCount = d->listCount;
    c->controlValueList.resize(d->listCount);
    // 10 and 19: the text editor and the text indicator.
    const bool text = d->pui == 10 || d->pui == 19;
    c->controlType = text ? 1 : 0;
    u.stateMachine().GoToState(text ? CommState::RequestInitialString : CommState::RequestInitialValue);
    r.host.UpdateGLListItem(u);
    return true;
}

bool valueListItem(Reply &r, const QByteArray &packet)
{
    Log(VorloCore::kDebug, QStringLiteral("Val List Item Received"));
    if (r.state != CommState::AwaitValueListItem) {
        r.unexpected("GL Unexpected Val List Response, current CCS:");
        return true;
    }
    const auto d = GLReply::decodeValueListItem(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    const GLControlPtr c = controlAt(u, r.download().controlDefReqNum);
    if (!c) {
        u.stateMachine().GoToState(CommState::NextControlDef);
        return true;
    }
    if (!r.machine.awaitsItem(d->control, d->index)) {
        r.stale(QStringLiteral("item ") + decimal(d->index) + QStringLiteral(" of control ") +
                decimal(d->control));
        return true;
    }
    const qint64 item = r.download().controlValListItemReqNum;
    if (item >= 0 && item < c->controlValueList.size())
        c->controlValueList[item] = d->item;
    r.machine.valueListItemStored(c->controlValueListCount);
    return true;
}

// The first value of a control during the download (state 20).
void initialValue(const Reply &r, const GLReply::Value &d)
{
    Glintar &u = r.unit;
    Log(VorloCore::kDebug, QStringLiteral("Initial Control Val Received"));
    const GLControlPtr downloaded = controlAt(u, r.download().controlDefReqNum);
    if (!r.machine.awaitsControl(d.control)) {
        Log(VorloCore::kError, QStringLiteral("Received bogus Control Value on initial request."));
        return;
    }
    if (downloaded) {
        downloaded->controlValueCurrent = d.value;
        downloaded->controlDisplay = d.status;
        downloaded->controlEnabled = d.enabled;
    }
    if (downloaded && downloaded->controlValueListCount > 0) {
        r.machine.startValueList();
    } else {
        u.stateMachine().GoToState(CommState::NextControlDef);
    }
}

bool value(Reply &r, const QByteArray &packet)
{
    const auto d = GLReply::decodeValue(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    const GLControlPtr c = controlAt(u, d->control);
    if (r.state == CommState::AwaitInitialValue) {
        initialValue(r, *d);
    } else if (echoBegins(r, d->control,
                          QStringLiteral("Refreshed Value for Control: ") + decimal(d->control))) {
        if (c && (c->controlValueCurrent != d->value || c->controlEnabled != d->enabled)) {
            c->controlValueCurrent = d->value;
            c->controlEnabled = d->enabled;
            UpdateControlInstances(*c);
        }
        echoEnds(r);
    } else {
        u.link().logNoise(UnitNoise::UnaskedValue, VorloCore::kError, [&r] {
            return QStringLiteral("Unexpected Control Value Received, current CCS:") + stateText(r.state);
        });
    }
    controlAnswered(u, c);
    return true;
}

// Stores a string answer in its control and redraws it when the text or display byte changed.
// The echo of the user's own change (48) applies a changed text only.
void applyString(Glintar &u, CommState state, const GLControlPtr &c, const GLReply::String &d)
{
    if (!c)
        return;
    const bool textChanged = !sameText(d.text, c->controlString);
    if (state == CommState::AwaitUserChange) {
        if (!textChanged)
            return;
    } else {
        Log(VorloCore::kDebug, QStringLiteral("Updating string display from ") + c->controlString +
                                   QStringLiteral(" to ") + d.text);
        if (!textChanged && d.display == c->controlDisplay)
            return;
    }
    c->controlString = d.text;
    c->controlDisplay = d.display;
    UpdateControlInstances(*c);
}

bool string(Reply &r, const QByteArray &packet)
{
    Glintar &u = r.unit;
    const auto d = GLReply::decodeString(packet, u.variant().protocolVersion >= 3);
    if (!d)
        return false;
    Log(VorloCore::kDebug, QStringLiteral("Control String Received: ") + d->text);
    const GLControlPtr c = controlAt(u, d->control);
    if (r.state == CommState::AwaitInitialString) {
        const GLControlPtr downloaded = controlAt(u, r.download().controlDefReqNum);
        if (!r.machine.awaitsControl(d->control)) {
            Log(VorloCore::kError, QStringLiteral("Received wrong Control String on initial request."));
            return true;
        }
        if (downloaded) {
            downloaded->controlString = d->text;
            downloaded->controlDisplay = d->display;
        }
        u.stateMachine().GoToState(CommState::RequestInitialValue);
    } else if (echoBegins(r, d->control, QString())) {
        // The echo of a queued settings text (50) is handled like the value echo, so a settings
        // load with text controls does not stall a full time-out per text.
        applyString(u, r.state, c, *d);
        echoEnds(r);
    } else {
        r.unexpected("GL Unexpected Control String Response, in CCS:");
    }
    controlAnswered(u, c);
    return true;
}

// The firmware acknowledgements: handed to the updater in state 52; elsewhere logged and idle.
void firmwareAck(Reply &r, quint8 type)
{
    if (r.state == CommState::Firmware) {
        switch (type) {
        case P::kGoKernelAck:
            // The updater closes the unit and removes it from the registry.
            r.firmware.GoKernelAckReceived(r.unit);
            break;
        case P::kResetAck:
            r.firmware.ResetAckReceived(r.unit);
            break;
        default:
            r.firmware.EraseAckReceived(r.unit);
            break;
        }
        return;
    }
    if (type == P::kGoKernelAck)
        Log(VorloCore::kError, QStringLiteral("Unexpected Go Kernel Ack Received (GL now in kernel?!)"));
    else if (type == P::kResetAck)
        r.unexpected("Unexpected Reset Ack Received in CCS:");
    else
        r.unexpected("Unexpected Erase Ack Received in CCS:");
    enterIdle(r.unit);
}

bool sRecordAck(Reply &r, const QByteArray &packet)
{
    if (r.state != CommState::Firmware) {
        r.unexpected("Unexpected S Record Ack Receivedin CCS:");
        r.firmware.SetProgressText(QString());
        enterIdle(r.unit);
        return true;
    }
    const auto d = GLReply::decodeSRecordAck(packet);
    if (!d)
        return false;
    r.firmware.SRecordAckReceived(r.unit, d->status);
    return true;
}

bool kernelHeader(Reply &r, const QByteArray &packet)
{
    const auto d = GLReply::decodeKernelHeader(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    Log(VorloCore::kInfo, QStringLiteral("Kernel Header Response Received - Kernel: ") + d->kernelVersion +
                              QStringLiteral(" HW: ") + d->hwVersion + QStringLiteral(" SN: ") +
                              d->serialNumber);
    u.KernelHeaderReceived(*d);
    r.host.UpdateGLListItem(u);
    Log(VorloCore::kInfo, QStringLiteral("GL Header Response: ") + u.identity().modelNumber +
                              QStringLiteral(" - ") + u.identity().modelName + QStringLiteral(", ") +
                              u.identity().name);
    if (r.state == CommState::Firmware) {
        r.firmware.TargetReacquired(u);
    } else if (!u.identity().serialNumber.isEmpty() &&
               sameText(u.identity().serialNumber, r.firmware.targetSerialNumber())) {
        r.firmware.TargetReacquired(u);
        u.stateMachine().GoToState(CommState::Firmware);
    } else {
        enterIdle(u);
    }
    return true;
}

// The first control block of a new unit (state 45): does it speak the selection protocol?
void initialControlBlock(const Reply &r, const QByteArray &block)
{
    Glintar &u = r.unit;
    u.stateMachine().GoToState(CommState::RequestVersion);
    if (ControlBlock::byteAt(block, 1) != ControlBlock::kProtocol) {
        Log(VorloCore::kError,
            QStringLiteral("GL did not understand CB protocol V1, and cannot be a Oculet!"));
        return;
    }
    if (ControlBlock::byteAt(block, 2) != ControlBlock::kTarget) {
        Log(VorloCore::kError,
            QStringLiteral("GL does not understand CB target Oculet, and cannot be a Oculet."));
        return;
    }
    u.setMyOculet(u.services().companion().CreateOculet(u));
    Log(VorloCore::kInfo, QStringLiteral("Initial screen select successful, this is a Oculet"));
    deliverControlBlock(r, block);
}

bool controlBlock(Reply &r, const QByteArray &packet)
{
    const auto d = GLReply::decodeControlBlock(packet);
    if (!d)
        return false;
    Glintar &u = r.unit;
    // As long as its length byte says, zeros where the frame ends first.
    const QByteArray block = ControlBlock::cut(d->payload);
    if (!ControlBlock::checksumOk(block)) {
        Log(VorloCore::kError, QStringLiteral("Bad Control Block Data Checksum, entering IDLE"));
        enterIdle(u);
        return true;
    }
    if (r.state == CommState::AwaitInitialSelection) {
        initialControlBlock(r, block);
    } else if (r.state == CommState::AwaitSelection || r.state == CommState::AwaitUserChange) {
        deliverControlBlock(r, block);
        u.stateMachine().GoToState(CommState::Refresh);
        r.machine.restartWait();
    }
    return true;
}

// The control of the download refused one of its requests: the download goes on without what was
// refused, a definition's refusal leaving the control out of the panel.
void controlRefused(const Reply &r)
{
    Glintar &u = r.unit;
    const qint64 n = r.download().controlDefReqNum;
    const GLControlPtr c = controlAt(u, n);
    const QString control = QStringLiteral("Control ") + decimal(n);
    r.machine.downloadRefused();
    switch (r.state) {
    case CommState::AwaitControlDef:
        Log(VorloCore::kError, control + QStringLiteral(" refused its definition; left out of the panel"));
        if (c)
            u.SetGLControl(n, nullptr);
        u.stateMachine().GoToState(CommState::NextControlDef);
        break;
    case CommState::AwaitInitialString:
        Log(VorloCore::kError, control + QStringLiteral(" refused its text"));
        u.stateMachine().GoToState(CommState::RequestInitialValue);
        break;
    case CommState::AwaitInitialValue:
        Log(VorloCore::kError, control + QStringLiteral(" refused its value"));
        if (c && c->controlValueListCount > 0)
            r.machine.startValueList();
        else
            u.stateMachine().GoToState(CommState::NextControlDef);
        break;
    default:
        Log(VorloCore::kError, control + QStringLiteral(" refused its list item ") +
                                   decimal(r.download().controlValListItemReqNum));
        r.machine.valueListItemStored(c ? c->controlValueListCount : 0);
        break;
    }
}

// The unit refused the header of the menu in flight: the menu stays empty. A unit of no menus
// refuses the first header that the download always asks for.
void menuRefused(const Reply &r)
{
    const qint64 index = r.download().menuReqNumber;
    if (!r.menuInFlight()) {
        r.unexpected("GL Unexpected Menu Header Response, current CCS:");
        r.machine.startControlDefs();
        return;
    }
    Log(VorloCore::kError,
        QStringLiteral("Menu ") + decimal(index) + QStringLiteral(" refused its header; left empty"));
    r.machine.downloadRefused();
    r.machine.menuHeaderStored();
}

// Not acknowledged: the unit refused the request in flight, which is then answered. In a state
// that has no use for a refusal the wait goes on, and its time-out asks again.
void refused(Reply &r)
{
    Log(VorloCore::kDebug, QStringLiteral("NACK"));
    switch (r.state) {
    case CommState::AwaitMenuHeader:
    case CommState::AwaitControlDef:
    case CommState::AwaitInitialString:
    case CommState::AwaitInitialValue:
    case CommState::AwaitValueListItem:
    case CommState::AwaitRefresh:
    case CommState::AwaitUserChange:
    case CommState::AwaitQueuedChange:
    case CommState::AwaitCheckMenuCount:
    case CommState::AwaitCheckMenuHeader:
        break;
    default:
        return;
    }
    if (!refusalPlaced(r, "not acknowledged"))
        return;
    if (r.state == CommState::AwaitCheckMenuCount || r.state == CommState::AwaitCheckMenuHeader) {
        r.machine.downloadAfresh(QStringLiteral("the unit refused a menu it was checked for"));
    } else if (r.state == CommState::AwaitRefresh && r.download().cachedMenu) {
        r.machine.downloadAfresh(QStringLiteral("control ") + decimal(r.machine.polledControl()) +
                                 QStringLiteral(" of the menu cache refused its poll"));
    } else if (r.state == CommState::AwaitMenuHeader) {
        menuRefused(r);
    } else if (r.state == CommState::AwaitRefresh || r.state == CommState::AwaitUserChange ||
               r.state == CommState::AwaitQueuedChange) {
        // A poll goes out again every round of the menu: its refusal is no news worth an error.
        if (r.state == CommState::AwaitRefresh)
            Log(VorloCore::kDebug,
                QStringLiteral("The unit refused a poll of control ") + decimal(r.machine.polledControl()));
        else
            Log(VorloCore::kError, QStringLiteral("The unit refused a change"));
        echoEnds(r);
    } else {
        controlRefused(r);
    }
}

// Replies with no payload that the parser reads: a log line (and the console's output).
bool notice(Glintar &u, quint8 type, const QByteArray &packet)
{
    switch (type) {
    case P::kPresence:
        Log(VorloCore::kDebug, QStringLiteral("I Am Here"));
        return true;
    case P::kRenameAck:
        Log(VorloCore::kInfo, QStringLiteral("New GL Name Accepted"));
        u.stateMachine().GoToState(CommState::RequestRenameHeader);
        return true;
    case P::kModalDialogSetup:
        Log(VorloCore::kDebug, QStringLiteral("Modal Dialog Setup Received"));
        return true;
    case P::kModalDialogResponse:
        Log(VorloCore::kDebug, QStringLiteral("Modal Dialog Response Received"));
        return true;
    case P::kConsole:
        Log(VorloCore::kDebug, QStringLiteral("rcv console: ") + GLFrame::hexString(packet));
        if (u.myConsoleWindow())
            u.myConsoleWindow()->ReceiveData(packet);
        return true;
    default:
        return false;
    }
}

// The module header (state 3).
bool moduleHeader(Glintar &u, const QByteArray &packet)
{
    if (u.stateMachine().commControlState() != CommState::AwaitWrenletHeader) {
        Log(VorloCore::kError, QStringLiteral("Unexpected Wrenlet Header Received in CCS:") +
                                   stateText(u.stateMachine().commControlState()));
        enterIdle(u);
        return true;
    }
    const auto d = GLReply::decodeModuleHeader(packet);
    if (!d)
        return false;
    u.ModuleHeaderReceived(*d);
    Log(VorloCore::kDebug, QStringLiteral("Wrenlet Header Received: ") + u.identity().wrenletSerialNumber +
                               QStringLiteral(" - ") + u.identity().wrenletSWVersion + QStringLiteral(", ") +
                               u.identity().wrenletHWVersion);
    u.stateMachine().GoToState(CommState::RequestSystemInfo);
    return true;
}

// The module's messages (type kModule), told apart by their sub-code.
bool moduleMessage(Reply &r, const QByteArray &packet)
{
    Glintar &u = r.unit;
    const auto subCode = GLReply::decodeModuleSubCode(packet);
    if (!subCode)
        return false;
    const bool inFirmware = r.state == CommState::Firmware;

    switch (*subCode) {
    case P::kModuleStartupNotice:
        r.host.UpdateGLListItem(u);
        r.machine.moduleStarted();
        return true;
    case P::kModuleResetAck:
        if (inFirmware)
            r.firmware.ResetAckReceived(u);
        else
            r.unexpected("Unexpected Wrenlet Reset Ack Received in CCS:");
        break;
    case P::kModuleHeader:
        return moduleHeader(u, packet);
    case P::kModuleGoKernelAck:
        if (inFirmware) {
            Log(VorloCore::kInfo,
                QStringLiteral("wrenletMessageHandler(): WRENLET_GL_GOKERNEL_ACK Received"));
            r.firmware.GoKernelAckReceived(u);
        } else {
            r.unexpected("Unexpected WRENLET_GL_GOKERNEL_ACK Received in CCS:");
        }
        break;
    case P::kModuleGoBootAck:
        if (inFirmware) {
            Log(VorloCore::kInfo, QStringLiteral("wrenletMessageHandler(): WRENLET_GO_BOOT_ACK"));
            r.firmware.GoKBootAckReceived(u);
        } else {
            // Like the module's other acknowledgements outside firmware mode.
            r.unexpected("Unexpected WRENLET_GO_BOOT_ACK Received in CCS:");
        }
        break;
    default:
        Log(VorloCore::kError,
            QStringLiteral("wrenletMessageHandler(): Unknown Wrenlet Command ") + decimal(*subCode));
        return true;
    }
    // The module's acknowledgements outside firmware mode leave the unit idle.
    if (!inFirmware)
        enterIdle(u);
    return true;
}

} // namespace

bool GlintarReplyParser::parse(quint8 type, const QByteArray &packet)
{
    Reply r{mUnit, mUnit.stateMachine().commControlState(), mUnit.services().host(),
            mUnit.services().firmware(), mUnit.stateMachine()};
    if (notice(mUnit, type, packet))
        return true;

    switch (type) {
    case P::kNotAcknowledged:
        refused(r);
        return true;
    case P::kUnsupportedMessage:
        unsupported(r, type);
        return true;
    case P::kSystemInfo:
        return systemInfo(r, packet);
    case P::kHeader:
        return header(r, packet);
    case P::kVersion:
        return version(r, packet);
    case P::kMenuCount:
        return menuCountReply(r, packet);
    case P::kMenuHeader:
        return menuHeader(r, packet);
    case P::kControlDef:
        return controlDef(r, packet);
    case P::kValueListItem:
        return valueListItem(r, packet);
    case P::kValue:
        return value(r, packet);
    case P::kString:
        return string(r, packet);
    case P::kSRecordAck:
        return sRecordAck(r, packet);
    case P::kGoKernelAck:
    case P::kResetAck:
    case P::kEraseAck:
        firmwareAck(r, type);
        return true;
    case P::kKernelHeader:
        return kernelHeader(r, packet);
    case P::kControlBlockReply:
        return controlBlock(r, packet);
    case P::kModule:
        return moduleMessage(r, packet);
    default:
        // Types no part of the protocol handles have no effect.
        return true;
    }
}
