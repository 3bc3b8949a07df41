// The reply parser: acts on one received frame whose length and checksum are good. A reply is
// applied only in the state that waits for it and then moves the unit on; a reply in any other
// state is logged with the state number and stores nothing (the header, rename acknowledgement,
// kernel header, notices and console output act in every state).
//
// Fields are read into locals first and stored only once the whole layout has been read: a
// field reader that runs past the packet throws, and the frame is then dropped by the receive
// path with nothing half stored.

#include "core/VorloCore.h"
#include "device/GLFrame.h"
#include "device/GLProtocol.h"
#include "device/Glintar.h"

#include <QFileInfo>

using VorloCore::Log;
namespace P = GLProtocol;

namespace {

QString num(qint64 n)
{
    return QString::number(n);
}

// Used for serial numbers and for control texts, so "ab12" and "AB12" count as the same.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The record of control number n, or nullptr where the unit has none (or n is no index).
GLControlPtr controlAt(const Glintar &unit, qint64 n)
{
    // The lower bound is needed as well: controlDefReqNum is set to -1 before the first definition
    // is asked for.
    return (n >= 0 && n < kGLControlCount) ? unit.GLControls[n] : nullptr;
}

// Idle: the unit only answers presence requests until another part of the program sets a state.
void enterIdle(Glintar &unit)
{
    unit.commControlState = CommState::Idle;
    // A reply that was outstanding will not be waited for any more; discovery waits for the
    // link's read and write counters to meet.
    if (unit.myHID)
        unit.myHID->countReads = unit.myHID->countWrites;
}

// Where a handled refresh or change answer goes when no queued change is waiting.
CommState afterAnswer(const Glintar &unit)
{
    // A unit with a selection link is asked for its selection after an answer, and the control
    // block reply then moves it on to Refresh, so the two kinds of request take turns.
    return unit.myOculet ? CommState::RequestSelection : CommState::Refresh;
}

// The common end of the value and string replies: the control has had its answer, and the
// selected menu may bring its page back into view.
void controlAnswered(Glintar &unit, const GLControlPtr &control)
{
    // The reply named a number for which the unit has no record, so there is nothing to mark and
    // no page to update.
    if (!control)
        return;
    control->dirty = false;
    // The index is checked against the list because a menu count reply rebuilds GLMenus, while
    // menuSelected is not reset there.
    if (unit.menuContainer && unit.menuContainer->menuTabPanelVisible() && unit.menuSelected >= 0 &&
        unit.menuSelected < unit.GLMenus.size() && unit.GLMenus.at(unit.menuSelected))
        unit.GLMenus.at(unit.menuSelected)->Update();
}

// A control block cut from a 0x41 reply: n bytes from frame byte 2, zeros beyond the packet.
QByteArray cutControlBlock(const QByteArray &packet, int n)
{
    // If the length says 20 and only 12 bytes follow from byte 2, eight zeros are added. The block
    // thus has exactly n bytes, and its size can later stand for the length the unit claimed.
    QByteArray block = packet.mid(2, n);
    if (block.size() < n)
        block.append(QByteArray(n - block.size(), '\0'));
    return block;
}

// Indexes past the end read as 0, so the callers can test fixed positions in a short block: byte 3
// of a two-byte block is simply 0.
quint8 blockByte(const QByteArray &block, int i)
{
    return i < block.size() ? static_cast<quint8>(block.at(i)) : 0;
}

// Hands a good block to the unit's screen-selection link. A selection report is 20 bytes; a
// shorter one would have the link read fields that are not there.
void deliverControlBlock(Glintar &unit, const QByteArray &block)
{
    // No link exists until the initial selection query has succeeded, and blocks for such a unit
    // are ignored.
    if (!unit.myOculet)
        return;
    // Only selection reports have a minimum length here; a block of another kind is passed on
    // whatever its size.
    if (blockByte(block, 3) == P::kControlBlockSelectionReport && block.size() < 20) {
        Log(VorloCore::kError,
            QStringLiteral("Short selection report ignored, length: ") + num(block.size()));
        return;
    }
    unit.myOculet->ReceiveControlBlock(block);
}

} // namespace

// Dispatches on the type byte. Each field reader takes a position in the whole frame and returns
// that of the next field, so a layout is read by passing p along from byte 2. A handled reply
// usually ends by setting commControlState to the next request to make; the state machine sends
// that request, not this method.
void Glintar::ParseIncoming(quint8 type, const QByteArray &packet)
{
    UnitHost &host = UnitServices::host();
    FirmwareHost &firmware = UnitServices::firmware();
    // This is the state in which the frame arrived. The tests and log lines below use this copy,
    // so they stay right after a branch or a called part has changed commControlState.
    const CommState state = commControlState;
    const auto unexpected = [state](const char *text) {
        Log(VorloCore::kError, QLatin1String(text) + stateText(state));
    };

    switch (type) {
    case P::kPresence:
        Log(VorloCore::kDebug, QStringLiteral("I Am Here"));
        return;

    case P::kNotAcknowledged:
        Log(VorloCore::kDebug, QStringLiteral("NACK"));
        return;

    // Three of the download's requests are probes that a unit need not know, and this reply is a
    // normal answer to them: the download continues as if the feature were absent. In any other
    // state the reply is only logged and the state stays as it was.
    case P::kUnsupportedMessage:
        Log(VorloCore::kError, QStringLiteral("Unsupported Message: ") + num(type));
        if (state == CommState::AwaitInitialSelection) {
            Log(VorloCore::kInfo, QStringLiteral("Initial screen select query failed, this is not a Oculet"));
            commControlState = CommState::RequestVersion;
        } else if (state == CommState::AwaitWrenletHeader) {
            Log(VorloCore::kInfo, QStringLiteral("Wrenlet Header Req Failed, No Wrenlet Connected"));
            commControlState = CommState::RequestSystemInfo;
        } else if (state == CommState::AwaitSystemInfo) {
            Log(VorloCore::kInfo, QStringLiteral("System Info Req Failed, Assume Version 1"));
            // Version 1 also means that string replies are read without their display byte, which
            // is taken from version 3 on.
            protocolVersion = 1;
            commControlState = CommState::RequestHeader;
        }
        return;

    case P::kSystemInfo:
        if (state == CommState::AwaitSystemInfo) {
            quint8 version = 0;
            // The version goes into a local first, so a frame too short to hold it throws before
            // protocolVersion or the state has changed.
            GetByte(2, packet, version);
            protocolVersion = version;
            commControlState = CommState::RequestHeader;
        } else {
            unexpected("GL Unexpected Header Response, current CCS:");
        }
        return;

    case P::kHeader: {
        // The three texts follow one another without fixed places, so each read starts where the
        // one before it ended. They are stored in whatever state the reply comes, and only the
        // step that follows depends on the state.
        QString number, model, unitName;
        int p = GetString(2, packet, number);
        p = GetString(p, packet, model);
        GetString(p, packet, unitName);
        modelNumber = number;
        modelName = model;
        name = unitName;
        Log(VorloCore::kInfo, QStringLiteral("GL Header Response: ") + modelNumber + QStringLiteral(" - ") +
                                  modelName + QStringLiteral(", ") + name);
        host.UpdateGLList();
        // During the download the selection probe comes next. After a rename only the name had to
        // be fetched again, so the unit goes straight back to refreshing and its menus are not
        // downloaded anew.
        if (state == CommState::AwaitHeader) {
            commControlState = CommState::RequestInitialSelection;
        } else if (state == CommState::AwaitRenameHeader) {
            host.UpdateGLList();
            commControlState = CommState::Refresh;
        } else {
            unexpected("GL Unexpected Header Response, current CCS:");
        }
        return;
    }

    case P::kVersion: {
        // The state is tested before anything is read, so a stray version reply leaves the stored
        // texts alone.
        if (state != CommState::AwaitVersion) {
            unexpected("GL Unexpected Version Response, current CCS:");
            return;
        }
        QString sw, hw, serial, fast;
        int p = GetString(2, packet, sw);
        p = GetString(p, packet, hw);
        p = GetString(p, packet, serial);
        GetString(p, packet, fast);
        swVersion = sw;
        hwVersion = hw;
        serialNumber = serial;
        kernelFast = fast;
        Log(VorloCore::kInfo, QStringLiteral("GL Version Response: ") + swVersion + QStringLiteral(", ") +
                                  hwVersion + QStringLiteral(", ") + serialNumber +
                                  QStringLiteral("    FAST?!:") + kernelFast);
        // Two empty texts compare equal, so without the first test a unit that reports no serial
        // number would match an empty target serial number and be taken over by the updater.
        if (!serialNumber.isEmpty() && sameText(serialNumber, firmware.targetSerialNumber())) {
            Log(VorloCore::kInfo, QStringLiteral("This is the droid we're looking for!"));
            // The updater is told first and the state set after it, so the unit ends in firmware
            // mode whatever state the call leaves. Returning here skips the menu download.
            firmware.TargetReacquired(*this);
            commControlState = CommState::Firmware;
            return;
        }
        // The file is looked up only now that the version texts are stored. An existing one
        // replaces the whole menu and control download with LoadCache; an empty name or a missing
        // file leads to the download.
        const QString cacheFile = menuCacheFile();
        if (!cacheFile.isEmpty() && QFileInfo(cacheFile).isFile()) {
            waitCycleCount = 10;
            cachedMenu = true;
            commControlState = CommState::LoadCache;
        } else {
            commControlState = CommState::RequestMenuCount;
        }
        host.UpdateGLListItem(*this);
        return;
    }

    case P::kRenameAck:
        // Acts in any state. The acknowledgement carries no name that is read here, so the header
        // is requested again and its reply brings the new one.
        Log(VorloCore::kInfo, QStringLiteral("New GL Name Accepted"));
        commControlState = CommState::RequestRenameHeader;
        return;

    case P::kMenuCount: {
        if (state != CommState::AwaitMenuCount) {
            unexpected("GL Unexpected Menu Count Response, current CCS:");
            return;
        }
        // The menus are made empty, one per announced menu, and filled in order by the header
        // replies: a count of 3 gives indexes 0 to 2. They get only a weak reference to the unit,
        // so unit and menus do not keep each other alive.
        quint8 count = 0;
        GetByte(2, packet, count);
        menuCount = count;
        GLMenus.clear();
        GLMenus.reserve(menuCount);
        for (int i = 0; i < menuCount; ++i)
            GLMenus.append(std::make_shared<GLMenu>(weak_from_this()));
        Log(VorloCore::kInfo,
            QStringLiteral("Menu Count Response: ") + num(menuCount) + QStringLiteral(" Menu(s)"));
        menuReqNumber = 0;
        host.UpdateGLListItem(*this);
        // This state follows even for a count of 0; the header reply then finds no menu and goes
        // on to the control definitions.
        commControlState = CommState::RequestMenuHeader;
        return;
    }

    case P::kMenuHeader: {
        if (state != CommState::AwaitMenuHeader) {
            unexpected("GL Unexpected Menu Header Response, current CCS:");
            return;
        }
        // The reply is matched to a menu by the number of the request, not by the menu number it
        // carries, which is only stored.
        const GLMenuPtr menu =
            (menuReqNumber >= 0 && menuReqNumber < GLMenus.size()) ? GLMenus.at(menuReqNumber) : GLMenuPtr();
        if (!menu) {
            // No menu to fill (the unit reported none): go on to an empty panel.
            unexpected("GL Unexpected Menu Header Response, current CCS:");
            controlDefReqNum = -1;
            commControlState = CommState::NextControlDef;
            return;
        }
        // Byte 2 is the menu's number, byte 3 the entry count n, the entries follow from byte 4,
        // and the name starts behind them. With n = 3 the entries are bytes 4 to 6 and the name
        // begins at 7; with n = 0 the loop does not run and the name begins at 4.
        quint8 number = 0, n = 0;
        GetByte(2, packet, number);
        GetByte(3, packet, n);
        // The entries are collected here first, because the name behind them may still run past
        // the packet. A throw then leaves the menu and the control table untouched.
        QList<qint64> entries;
        entries.reserve(n);
        for (int i = 4; i <= 3 + n; ++i) {
            quint8 v = 0;
            GetByte(i, packet, v);
            entries.append(v);
        }
        QString menuName;
        GetString(4 + n, packet, menuName);

        menu->menuNumber = number;
        menu->controlCount = n;
        // Layout codes go into the menu's list with the control numbers, in the order received, so
        // the page's arrangement is kept.
        for (const qint64 v : std::as_const(entries)) {
            menu->controlNumbers.append(v);
            // 201..255 are layout codes and get no record.
            if (v <= P::kMaxControlNumber) {
                // Records are found by control number for the whole unit, not per menu. A number
                // that an earlier menu has listed already gets a new, blank record in place of the
                // old one, which is harmless to the download since definitions are asked for only
                // after the last menu.
                auto control = std::make_shared<GLControl>();
                control->controlNumber = static_cast<quint8>(v);
                GLControls[v] = control;
            }
        }
        menu->menuName = menuName;
        Log(VorloCore::kInfo, QStringLiteral("Menu Header Response: #: ") + num(menu->menuNumber) +
                                  QStringLiteral(" ") + menu->menuName + QStringLiteral(" ControlCount: ") +
                                  num(n));
        // With three menus, the replies for requests 0 and 1 ask for the next header, and the one
        // for request 2 starts the control definitions. The -1 stands just before the first
        // possible control number.
        if (menuReqNumber >= static_cast<qint64>(menuCount) - 1) {
            controlDefReqNum = -1;
            commControlState = CommState::NextControlDef;
        } else {
            ++menuReqNumber;
            commControlState = CommState::RequestMenuHeader;
        }
        return;
    }

    case P::kControlDef: {
        if (state != CommState::AwaitControlDef) {
            unexpected("GL Unexpected Control Def Response, current CCS:");
            return;
        }
        Log(VorloCore::kInfo, QStringLiteral("Control Def Received"));
        // The record comes from the number that was requested; the reply's own leading bytes are
        // read past and not compared with it.
        const GLControlPtr c = controlAt(*this, controlDefReqNum);
        if (!c) {
            // Only listed controls are asked for; should the record be gone, move on.
            commControlState = CommState::NextControlDef;
            return;
        }
        // Fields without a use here are still read, because each read is what moves p to the next
        // field.
        quint8 unused = 0, pui = 0, decimals = 0, listCount = 0;
        qint16 minimum = 0, maximum = 0, defaultValue = 0;
        QString controlName, unitName;
        // Two bytes are passed over and the name starts at byte 4. Its length varies, so
        // everything after it can be found only through p: minimum, maximum and default, then the
        // single bytes, the unit text and the list count.
        int p = GetByte(2, packet, unused);
        p = GetByte(p, packet, unused);
        p = GetString(p, packet, controlName);
        p = GetShort(p, packet, minimum);
        p = GetShort(p, packet, maximum);
        p = GetShort(p, packet, defaultValue);
        p = GetByte(p, packet, pui);
        p = GetByte(p, packet, unused);
        p = GetByte(p, packet, decimals);
        p = GetString(p, packet, unitName);
        GetByte(p, packet, listCount);

        // The last read is done, so from here nothing can throw for a short packet and the record
        // is filled as a whole.
        c->controlName = controlName;
        c->controlValueMin = minimum;
        c->controlValueMax = maximum;
        c->controlValueDefault = defaultValue;
        c->controlPUI = pui;
        // 1 and 17: the read-only text box and the colour lamp.
        c->controlModifiable = !(pui == 1 || pui == 17);
        c->controlDecimalPlaces = decimals;
        c->controlUnitName = unitName;
        c->controlValueListCount = listCount;
        // Gives each announced item an empty place, which the value list replies then fill by
        // index. A count of 0 leaves no list, and none is requested.
        c->controlValueList.resize(listCount);
        // 10 and 19: the text editor and the text indicator.
        if (pui == 10 || pui == 19) {
            // A text control is asked for its string first and for its value after that, since the
            // initial string reply leads to RequestInitialValue. Other controls start at the value
            // directly.
            c->controlType = 1;
            commControlState = CommState::RequestInitialString;
        } else {
            c->controlType = 0;
            commControlState = CommState::RequestInitialValue;
        }
        host.UpdateGLListItem(*this);
        return;
    }

    case P::kValueListItem: {
        Log(VorloCore::kDebug, QStringLiteral("Val List Item Received"));
        if (state != CommState::AwaitValueListItem) {
            unexpected("GL Unexpected Val List Response, current CCS:");
            return;
        }
        quint8 unused = 0;
        QString item;
        // Two leading bytes are passed over without a check; both the control and the item's place
        // in the list come from the request counters.
        int p = GetByte(2, packet, unused);
        p = GetByte(p, packet, unused);
        GetString(p, packet, item);
        const GLControlPtr c = controlAt(*this, controlDefReqNum);
        if (!c) {
            commControlState = CommState::NextControlDef;
            return;
        }
        if (controlValListItemReqNum >= 0 && controlValListItemReqNum < c->controlValueList.size())
            c->controlValueList[controlValListItemReqNum] = item;
        // The counter advances even if the item had no place to go, so the download cannot repeat
        // the same item forever. With a count of 3, items 0 and 1 request the next one, and after
        // item 2 the counter is 3 and the next control follows.
        ++controlValListItemReqNum;
        commControlState = controlValListItemReqNum < c->controlValueListCount
                               ? CommState::RequestValueListItem
                               : CommState::NextControlDef;
        return;
    }

    case P::kValue: {
        quint8 n = 0, length = 0, status = 0;
        qint16 value = 0;
        // The control number is byte 2 and the value bytes 3 and 4, which leaves p at 5. With
        // length, type and checksum that makes 6 bytes, and a status at byte 5 makes 7.
        int p = GetByte(2, packet, n);
        p = GetShort(p, packet, value);
        GetByte(0, packet, length);
        // The status byte is there only in a 7-byte frame: 0 enabled, 1 disabled, others enabled.
        if (length == 7)
            GetByte(p, packet, status);
        // The length is tested along with the status, so a frame without a status byte counts as
        // enabled: a 7-byte frame with status 1 disables, one with status 2 does not.
        const bool enabled = !(length == 7 && status == 1);
        const GLControlPtr c = controlAt(*this, n);

        // Widgets are updated only when the value or the enabled flag differs, so polling an
        // unchanged control does not touch them. A number without a record is passed over.
        const auto applyValue = [&] {
            if (c && (c->controlValueCurrent != value || c->controlEnabled != enabled)) {
                c->controlValueCurrent = value;
                c->controlEnabled = enabled;
                UpdateControlInstances(*c);
            }
        };

        switch (state) {
        case CommState::AwaitInitialValue: {
            Log(VorloCore::kDebug, QStringLiteral("Initial Control Val Received"));
            const GLControlPtr downloaded = controlAt(*this, controlDefReqNum);
            // The answer must name the control that is being downloaded. A wrong one is logged and
            // not stored, but the download still moves on, so one stray value cannot hold it up.
            if (n == controlDefReqNum && downloaded) {
                downloaded->controlValueCurrent = value;
                downloaded->controlDisplay = status;
                downloaded->controlEnabled = enabled;
            } else {
                Log(VorloCore::kError, QStringLiteral("Received bogus Control Value on initial request."));
            }
            // List items are requested one at a time, starting at index 0, before the next
            // definition. A count of 0 has to skip this, as there would be no item to answer with.
            if (downloaded && downloaded->controlValueListCount > 0) {
                controlValListItemReqNum = 0;
                commControlState = CommState::RequestValueListItem;
            } else {
                commControlState = CommState::NextControlDef;
            }
            break;
        }
        case CommState::AwaitRefresh:
            Log(VorloCore::kDebug, QStringLiteral("Refreshed Value for Control: ") + num(n));
            applyValue();
            // Waiting user changes go out before the next poll. Only with an empty queue does the
            // unit continue with the selection or the next refresh.
            commControlState = userSetControlQueue.isEmpty() ? afterAnswer(*this) : CommState::SendUserChange;
            waitCycleCount = 0;
            break;
        case CommState::AwaitUserChange:
            Log(VorloCore::kDebug, QStringLiteral("User Changed Value for Control: ") + num(n));
            applyValue();
            // The queue is not looked at here. After one user change the unit polls again, and the
            // refresh answer then sends the next change, so a long run of changes cannot stop the
            // display from being refreshed.
            commControlState = afterAnswer(*this);
            waitCycleCount = 0;
            break;
        case CommState::AwaitQueuedChange:
            Log(VorloCore::kDebug, QStringLiteral("Changed Value for Control: ") + num(n));
            applyValue();
            // Unlike the single user change, queued changes follow each other without a refresh in
            // between until the queue is empty.
            commControlState =
                userSetControlQueue.isEmpty() ? afterAnswer(*this) : CommState::SendQueuedChange;
            waitCycleCount = 0;
            break;
        default:
            unexpected("Unexpected Control Value Received, current CCS:");
            break;
        }
        // Runs for unexpected values too: their value is not stored, but the control is marked as
        // answered all the same.
        controlAnswered(*this, c);
        return;
    }

    case P::kString: {
        // Below protocol version 3 the display byte is not read and stays 0, so for such units it
        // cannot differ from a stored 0 and cause an update.
        quint8 n = 0, display = 0;
        QString text;
        int p = GetByte(2, packet, n);
        p = GetString(p, packet, text);
        // The display byte exists from protocol version 3 on; the frame's length is not looked at.
        if (protocolVersion >= 3)
            GetByte(p, packet, display);
        Log(VorloCore::kDebug, QStringLiteral("Control String Received: ") + text);
        const GLControlPtr c = controlAt(*this, n);

        const auto applyText = [&] {
            if (!c)
                return;
            Log(VorloCore::kDebug, QStringLiteral("Updating string display from ") + c->controlString +
                                       QStringLiteral(" to ") + text);
            // The display byte counts as a change as well: the same text with another display byte
            // is stored and shown again.
            if (!sameText(text, c->controlString) || display != c->controlDisplay) {
                c->controlString = text;
                c->controlDisplay = display;
                UpdateControlInstances(*c);
            }
        };

        switch (state) {
        case CommState::AwaitInitialString: {
            const GLControlPtr downloaded = controlAt(*this, controlDefReqNum);
            // As with initial values, an answer for another control is logged and its text not
            // stored, and the download goes on either way.
            if (n == controlDefReqNum && downloaded) {
                downloaded->controlString = text;
                downloaded->controlDisplay = display;
            } else {
                Log(VorloCore::kError, QStringLiteral("Received wrong Control String on initial request."));
            }
            // A text control has a value too, and its reply decides whether list items or the next
            // definition come after it.
            commControlState = CommState::RequestInitialValue;
            break;
        }
        case CommState::AwaitRefresh:
            applyText();
            commControlState = userSetControlQueue.isEmpty() ? afterAnswer(*this) : CommState::SendUserChange;
            waitCycleCount = 0;
            break;
        case CommState::AwaitUserChange:
            Log(VorloCore::kDebug, QStringLiteral("User Changed Value for Control: ") + num(n));
            // Only a changed text is applied to the echo of the user's own change.
            if (c && !sameText(text, c->controlString)) {
                c->controlString = text;
                c->controlDisplay = display;
                UpdateControlInstances(*c);
            }
            commControlState = afterAnswer(*this);
            waitCycleCount = 0;
            break;
        case CommState::AwaitQueuedChange:
            // The echo of a queued settings text: handled like the value echo, so a settings load
            // with text controls does not stall a full time-out per text.
            Log(VorloCore::kDebug, QStringLiteral("Changed Value for Control: ") + num(n));
            applyText();
            commControlState =
                userSetControlQueue.isEmpty() ? afterAnswer(*this) : CommState::SendQueuedChange;
            waitCycleCount = 0;
            break;
        default:
            // The text is not stored and the state is kept, so an unasked string does not disturb
            // a request that is still waiting for its own reply.
            unexpected("GL Unexpected Control String Response, in CCS:");
            break;
        }
        controlAnswered(*this, c);
        return;
    }

    case P::kSRecordAck:
        // Only the updater can judge the status byte, so it is passed on unread. Without an update
        // in progress the progress text is cleared and the unit stops polling.
        if (state == CommState::Firmware) {
            quint8 status = 0;
            GetByte(2, packet, status);
            firmware.SRecordAckReceived(*this, status);
        } else {
            unexpected("Unexpected S Record Ack Receivedin CCS:");
            firmware.SetProgressText(QString());
            enterIdle(*this);
        }
        return;

    case P::kGoKernelAck:
        // The state is tested on the copy and nothing of the unit is used after the call, because
        // the updater removes the unit there. ReceiveData holds a reference that keeps the object
        // alive until this method has returned.
        if (state == CommState::Firmware) {
            // The updater closes the unit and removes it from the registry.
            firmware.GoKernelAckReceived(*this);
        } else {
            Log(VorloCore::kError, QStringLiteral("Unexpected Go Kernel Ack Received (GL now in kernel?!)"));
            enterIdle(*this);
        }
        return;

    case P::kResetAck:
        if (state == CommState::Firmware) {
            firmware.ResetAckReceived(*this);
        } else {
            unexpected("Unexpected Reset Ack Received in CCS:");
            enterIdle(*this);
        }
        return;

    case P::kKernelHeader: {
        // The three texts follow each other from byte 2 and are stored in any state, as a unit in
        // its kernel can announce itself at any point.
        QString kernel, hw, serial;
        int p = GetString(2, packet, kernel);
        p = GetString(p, packet, hw);
        GetString(p, packet, serial);
        kernelVersion = kernel;
        hwVersion = hw;
        serialNumber = serial;
        Log(VorloCore::kInfo, QStringLiteral("Kernel Header Response Received - Kernel: ") + kernelVersion +
                                  QStringLiteral(" HW: ") + hwVersion + QStringLiteral(" SN: ") +
                                  serialNumber);
        // ResumeOperation recognises a unit in its kernel by this model number, so the two texts
        // must stay the same. KernelVersionGood goes by the inKernel flag set below instead.
        modelNumber = QStringLiteral("Kernel");
        modelName = kernelVersion;
        name = QStringLiteral("Glintar in Kernel");
        inKernel = true;
        host.UpdateGLListItem(*this);
        Log(VorloCore::kInfo, QStringLiteral("GL Header Response: ") + modelNumber + QStringLiteral(" - ") +
                                  modelName + QStringLiteral(", ") + name);
        // A unit already in firmware mode is handed to the updater without comparing serial
        // numbers. One that arrives in another state must match the target's non-empty serial
        // number and is then put into firmware mode; any other kernel unit is left idle, as no
        // download applies to it.
        if (state == CommState::Firmware) {
            firmware.TargetReacquired(*this);
        } else if (!serialNumber.isEmpty() && sameText(serialNumber, firmware.targetSerialNumber())) {
            firmware.TargetReacquired(*this);
            commControlState = CommState::Firmware;
        } else {
            enterIdle(*this);
        }
        return;
    }

    case P::kEraseAck:
        // The updater decides what follows an erase. Outside an update the acknowledgement puts
        // the unit into idle, where it is no longer polled.
        if (state == CommState::Firmware) {
            firmware.EraseAckReceived(*this);
        } else {
            unexpected("Unexpected Erase Ack Received in CCS:");
            enterIdle(*this);
        }
        return;

    case P::kModalDialogSetup:
        Log(VorloCore::kDebug, QStringLiteral("Modal Dialog Setup Received"));
        return;

    case P::kModalDialogResponse:
        Log(VorloCore::kDebug, QStringLiteral("Modal Dialog Response Received"));
        return;

    case P::kControlBlockReply: {
        quint8 n = 0;
        GetByte(2, packet, n);
        // The block starts with its own length, the byte just read, and ends with its own
        // checksum, separate from the frame's. With n = 20, bytes 0 to 18 are summed and compared
        // with byte 19.
        const QByteArray block = cutControlBlock(packet, n);
        // A block of length 0 or 1 has no room for its own checksum.
        if (n < 2 || GLFrame::checksumOf(block.left(n - 1)) != blockByte(block, n - 1)) {
            // Unlike a bad frame, which is dropped with the state unchanged, a bad block ends
            // polling whatever the state was.
            Log(VorloCore::kError, QStringLiteral("Bad Control Block Data Checksum, entering IDLE"));
            enterIdle(*this);
            return;
        }
        if (state == CommState::AwaitInitialSelection) {
            // Bytes 1 and 2 must name the expected protocol and target. If either differs the unit
            // is treated as an ordinary one: no selection link is made and the download continues
            // with the version.
            if (blockByte(block, 1) != P::kControlBlockProtocol) {
                Log(VorloCore::kError,
                    QStringLiteral("GL did not understand CB protocol V1, and cannot be a Oculet!"));
                commControlState = CommState::RequestVersion;
                return;
            }
            if (blockByte(block, 2) != P::kControlBlockTarget) {
                Log(VorloCore::kError,
                    QStringLiteral("GL does not understand CB target Oculet, and cannot be a Oculet."));
                commControlState = CommState::RequestVersion;
                return;
            }
            // The link has to exist before the block is delivered, since deliverControlBlock does
            // nothing without one. This first block is thereby used as a selection too, not just
            // as proof that the query worked.
            myOculet = UnitServices::companion().CreateOculet(*this);
            Log(VorloCore::kInfo, QStringLiteral("Initial screen select successful, this is a Oculet"));
            commControlState = CommState::RequestVersion;
            deliverControlBlock(*this, block);
        } else if (state == CommState::AwaitSelection || state == CommState::AwaitUserChange) {
            deliverControlBlock(*this, block);
            commControlState = CommState::Refresh;
            waitCycleCount = 0;
        }
        return;
    }

    case P::kConsole:
        Log(VorloCore::kDebug, QStringLiteral("rcv console: ") + GLFrame::hexString(packet));
        // Console output is passed on as the whole frame and dropped when no console window is
        // open; the state is not touched.
        if (myConsoleWindow)
            myConsoleWindow->ReceiveData(packet);
        return;

    case P::kModule:
        wrenletMessageHandler(packet);
        return;

    default:
        // Types no part of the protocol handles have no effect.
        return;
    }
}

// The module's messages share one frame type and are told apart by a sub-code in byte 2, so their
// payload starts at 3. This runs inside ParseIncoming, and a read past the packet is caught by
// ReceiveData in the same way.
void Glintar::wrenletMessageHandler(const QByteArray &packet)
{
    FirmwareHost &firmware = UnitServices::firmware();
    const CommState state = commControlState;
    const auto unexpected = [state](const char *text) {
        Log(VorloCore::kError, QLatin1String(text) + stateText(state));
    };
    quint8 subCode = 0;
    GetByte(2, packet, subCode);

    switch (subCode) {
    // A notice, not a reply: it resets the boot progress and leaves the state alone, so a request
    // still outstanding keeps waiting.
    case P::kModuleStartupNotice:
        UnitServices::host().UpdateGLListItem(*this);
        bootProgress = 0;
        return;

    case P::kModuleResetAck:
        // The module's acknowledgements call the same updater methods as the unit's own, so an
        // update runs alike whether it goes through the module or not.
        if (state == CommState::Firmware) {
            firmware.ResetAckReceived(*this);
        } else {
            unexpected("Unexpected Wrenlet Reset Ack Received in CCS:");
            enterIdle(*this);
        }
        return;

    case P::kModuleHeader: {
        // Stricter than the unit's own header reply, which is stored in any state: here nothing is
        // stored and the unit goes idle.
        if (state != CommState::AwaitWrenletHeader) {
            unexpected("Unexpected Wrenlet Header Received in CCS:");
            enterIdle(*this);
            return;
        }
        // Three 16-byte slots at fixed places, each a text ended by 0x00.
        QString serial, sw, hw;
        // The slots start at 3, 19 and 35, 16 bytes apart, so the returned positions are not used.
        // A serial number of two characters ends at byte 5, yet the next text is still at 19.
        GetString(3, packet, serial);
        GetString(19, packet, sw);
        GetString(35, packet, hw);
        wrenletSerialNumber = serial;
        wrenletSWVersion = sw;
        wrenletHWVersion = hw;
        Log(VorloCore::kDebug, QStringLiteral("Wrenlet Header Received: ") + wrenletSerialNumber +
                                   QStringLiteral(" - ") + wrenletSWVersion + QStringLiteral(", ") +
                                   wrenletHWVersion);
        // The same step that follows when the module probe is refused, so units with and without
        // the module continue the download alike.
        commControlState = CommState::RequestSystemInfo;
        return;
    }

    case P::kModuleGoKernelAck:
        // GoToKernel sends a unit with the module to its kernel through it, so this
        // acknowledgement arrives in place of the unit's own. The updater may remove the unit in
        // the call, and nothing of it is used afterwards.
        if (state == CommState::Firmware) {
            Log(VorloCore::kInfo,
                QStringLiteral("wrenletMessageHandler(): WRENLET_GL_GOKERNEL_ACK Received"));
            firmware.GoKernelAckReceived(*this);
        } else {
            unexpected("Unexpected WRENLET_GL_GOKERNEL_ACK Received in CCS:");
            enterIdle(*this);
        }
        return;

    case P::kModuleGoBootAck:
        if (state == CommState::Firmware) {
            Log(VorloCore::kInfo, QStringLiteral("wrenletMessageHandler(): WRENLET_GO_BOOT_ACK"));
            firmware.GoKBootAckReceived(*this);
        } else {
            // Like the module's other acknowledgements outside firmware mode.
            unexpected("Unexpected WRENLET_GO_BOOT_ACK Received in CCS:");
            enterIdle(*this);
        }
        return;

    // An unknown sub-code is logged and the state kept, while a known acknowledgement at the wrong
    // time puts the unit into idle.
    default:
        Log(VorloCore::kError,
            QStringLiteral("wrenletMessageHandler(): Unknown Wrenlet Command ") + num(subCode));
        return;
    }
}
