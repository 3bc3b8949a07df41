/*
 * Plays a device at the level of raw HID reports: hostWrite() takes a report from the host, logs
 * it, checks the frame inside and passes it to answer(), which looks up a handler by message key
 * and queues the reply for hostRead(). Handlers read and change the live description, so a set
 * request shows in later replies. Time is counted in host reads, not in milliseconds: each queued
 * report carries the read number at which it falls due. Faults, delays and write failures are set
 * up beforehand and take effect as matching traffic passes. Frames start with a length byte, then
 * the type, the payload and a checksum.
 */
#include "support/UnitEmulator.h"

#include <algorithm>

namespace GlintarTest {

namespace {
// Message types the emulated unit speaks (kept here so the emulator does not lean on the code
// under test).
constexpr std::uint8_t msgPresenceRequest = 0x01;
constexpr std::uint8_t msgPresence = 0x02;
constexpr std::uint8_t msgNotAcknowledged = 0x03;
constexpr std::uint8_t msgUnsupported = 0x04;
constexpr std::uint8_t msgHeaderRequest = 0x05;
constexpr std::uint8_t msgHeader = 0x06;
constexpr std::uint8_t msgVersionRequest = 0x07;
constexpr std::uint8_t msgVersion = 0x08;
constexpr std::uint8_t msgRename = 0x09;
constexpr std::uint8_t msgRenameAck = 0x0A;
constexpr std::uint8_t msgMenuCountRequest = 0x10;
constexpr std::uint8_t msgMenuCount = 0x11;
constexpr std::uint8_t msgMenuHeaderRequest = 0x12;
constexpr std::uint8_t msgMenuHeader = 0x13;
constexpr std::uint8_t msgDefinitionRequest = 0x14;
constexpr std::uint8_t msgDefinition = 0x15;
constexpr std::uint8_t msgListItemRequest = 0x16;
constexpr std::uint8_t msgListItem = 0x17;
constexpr std::uint8_t msgValueRequest = 0x18;
constexpr std::uint8_t msgValue = 0x19;
constexpr std::uint8_t msgSetValue = 0x1A;
constexpr std::uint8_t msgStringRequest = 0x1B;
constexpr std::uint8_t msgString = 0x1C;
constexpr std::uint8_t msgSetString = 0x1D;
constexpr std::uint8_t msgControlBlock = 0x40;
constexpr std::uint8_t msgControlBlockReply = 0x41;
constexpr std::uint8_t msgSRecord = 0x54;
constexpr std::uint8_t msgSRecordAck = 0x55;
constexpr std::uint8_t msgGoKernel = 0x56;
constexpr std::uint8_t msgGoKernelAck = 0x57;
constexpr std::uint8_t msgReset = 0x58;
constexpr std::uint8_t msgResetAck = 0x59;
constexpr std::uint8_t msgKernelHeader = 0x5B;
constexpr std::uint8_t msgErase = 0x5C;
constexpr std::uint8_t msgEraseAck = 0x5D;
constexpr std::uint8_t msgSystemInfoRequest = 0x60;
constexpr std::uint8_t msgSystemInfo = 0x61;
constexpr std::uint8_t msgConsole = 0x62;
constexpr std::uint8_t msgModalSetup = 0x66;
constexpr std::uint8_t msgModalResponse = 0x67;
constexpr std::uint8_t msgModule = 0x80;
// Module sub-codes.
constexpr std::uint8_t modStartupNotice = 0x02;
// Sub-codes sit in byte 2 of a module frame, right after the type. In the pairs below the answer
// is the request plus one, such as 0x10 and 0x11.
constexpr std::uint8_t modGoKernel = 0x10;
constexpr std::uint8_t modGoKernelAck = 0x11;
constexpr std::uint8_t modHeaderRequest = 0x40;
constexpr std::uint8_t modHeader = 0x41;
constexpr std::uint8_t modGoBoot = 0xF0;
constexpr std::uint8_t modGoBootAck = 0xF1;
constexpr std::uint8_t modReset = 0xF2;
constexpr std::uint8_t modResetAck = 0xF3;
// Control-block commands.
constexpr std::uint8_t cbSelection = 0x00;
constexpr std::uint8_t cbSelectionReport = 0x02;
// Counts the whole block, its own length byte and checksum included: 4 leading bytes, 8 for the
// edges, 1 for the aspect, 4 for the video size, 2 register bytes and 1 checksum make 20.
constexpr int selectionReportLength = 20;
constexpr int moduleSlot = 16;

// Reading outside the data gives 0 instead of failing, so handlers may look at arguments that a
// short request does not carry. Such an argument then means number 0.
std::uint8_t byteAt(const QByteArray &data, qsizetype index)
{
    return index >= 0 && index < data.size() ? static_cast<std::uint8_t>(data[index]) : 0;
}

// Reads high byte first and goes through a signed 16-bit type to get the sign back: FF CE gives
// -50, not 65486.
int shortAt(const QByteArray &data, qsizetype index)
{
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>((byteAt(data, index) << 8) | byteAt(data, index + 1)));
}

// Keeps the low eight bits only, so 256 is sent as 0 and -1 as FF.
char byteOf(int value)
{
    return static_cast<char>(static_cast<std::uint8_t>(value & 0xFF));
}

// A text padded (or cut) into a fixed slot, always NUL-terminated inside it.
QByteArray slot(const QByteArray &text, int width)
{
    // One byte is held back for the terminator: a width of 16 keeps at most 15 characters, and
    // "1.2" is followed by 13 zeros.
    QByteArray out = text.left(width - 1);
    out.append(QByteArray(width - out.size(), '\0'));
    return out;
}

QList<QByteArray> one(QByteArray frame)
{
    return QList<QByteArray>{std::move(frame)};
}
} // namespace

// Returns a pointer into the description, not a copy, so a handler that writes through it changes
// what the unit reports next. The first match wins if a number occurs twice; nullptr means there
// is no such control.
EmulatedControl *UnitDescription::control(int number)
{
    for (EmulatedControl &c : controls)
        if (c.number == number)
            return &c;
    return nullptr;
}

const EmulatedControl *UnitDescription::control(int number) const
{
    for (const EmulatedControl &c : controls)
        if (c.number == number)
            return &c;
    return nullptr;
}

UnitDescription sampleUnit()
{
    UnitDescription d;
    // Entry 201 has no control in this unit, so a menu header lists it but a definition request
    // for it gets Not Acknowledged.
    d.menus = {
        {0, "Video", {0, 1, 201, 2, 3}},
        {1, "Audio", {4, 5}},
    };
    EmulatedControl slider;
    slider.number = 0;
    slider.name = "Brightness";
    slider.minimum = -50;
    slider.maximum = 50;
    slider.defaultValue = 0;
    slider.pui = 2;
    slider.unitName = "%";
    slider.value = 10;
    EmulatedControl pullDown;
    pullDown.number = 1;
    pullDown.name = "Input";
    pullDown.minimum = 0;
    // The range matches the positions in the value list, so the value 1 set below selects "SDI".
    pullDown.maximum = 2;
    pullDown.pui = 4;
    pullDown.valueList = {"HDMI", "SDI", "VGA"};
    pullDown.value = 1;
    EmulatedControl editor;
    editor.number = 2;
    editor.name = "Title";
    editor.pui = 10;
    editor.text = "Stage";
    EmulatedControl readOnly;
    readOnly.number = 3;
    readOnly.name = "Resolution";
    readOnly.pui = 1;
    readOnly.value = 3;
    EmulatedControl indicator;
    indicator.number = 4;
    indicator.name = "Status";
    indicator.pui = 19;
    indicator.text = "Locked";
    // Goes out in string replies only when the protocol version is 3 or higher.
    indicator.display = 1;
    EmulatedControl checkBox;
    checkBox.number = 5;
    checkBox.name = "Mute";
    checkBox.minimum = 0;
    checkBox.maximum = 1;
    checkBox.pui = 3;
    checkBox.valueList = {"Off", "On"};
    // Adds a status byte to this control's value frames, making them 7 bytes long instead of 6.
    checkBox.withStatus = true;
    d.controls = {slider, pullDown, editor, readOnly, indicator, checkBox};
    return d;
}

// Looks for a logged frame that begins with the request once its length byte is skipped, so pass
// the type and arguments only: 18 05 matches the frame 04 18 05 and checksum. The log must also
// hold more than 40 frames, wherever the match sits, and clearLogs() starts that count again.
bool UnitEmulator::polledAfter(QByteArrayView request) const
{
    return mFrames.size() > 40 &&
           std::any_of(mFrames.cbegin(), mFrames.cend(), [request](const QByteArray &f) {
               // sliced() must not go past the end, hence the minimum for an empty frame.
               return QByteArrayView(f).sliced(std::min<qsizetype>(1, f.size())).startsWith(request);
           });
}

UnitDescription selectionUnit()
{
    UnitDescription d = sampleUnit();
    // Without this flag, control-block requests are answered with Unsupported and the edges below
    // are never sent.
    d.hasSelectionBlock = true;
    d.selection.left = 100;
    d.selection.right = 740;
    d.selection.top = 50;
    d.selection.bottom = 530;
    d.selection.aspect = 2;
    return d;
}

UnitDescription largeUnit(int menus, int controls)
{
    UnitDescription d;
    // At least one menu is needed because the loop below divides by the count to spread the
    // controls.
    menus = std::max(1, menus);
    controls = std::clamp(controls, 0, 200);
    for (int m = 0; m < menus; ++m)
        d.menus.push_back({m, QByteArray("Menu ") + QByteArray::number(m), {}});
    for (int n = 0; n < controls; ++n) {
        EmulatedControl c;
        c.number = n;
        c.name = QByteArray("Control ") + QByteArray::number(n);
        c.pui = 2;
        c.value = n % 100;
        d.controls.push_back(c);
        // Deals the controls out in turn: with 3 menus, control 7 goes to menu 1.
        d.menus[static_cast<std::size_t>(n % menus)].entries.append(n);
    }
    return d;
}

// The two's complement of the byte sum, so that a whole frame including its checksum adds up to 0
// modulo 256. For 03 01 the sum is 4 and the checksum FC; a sum of 0 gives 0.
std::uint8_t frameChecksum(const QByteArray &frameWithoutChecksum)
{
    std::uint8_t sum = 0;
    for (const char c : frameWithoutChecksum)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return static_cast<std::uint8_t>(0x100 - sum);
}

// The length byte counts itself, the type, the payload and the checksum, which is where the 3
// comes from. It has to be in place before the checksum is taken, as that covers it. A payload may
// be at most 252 bytes for the length to fit its byte.
QByteArray makeFrame(std::uint8_t type, const QByteArray &payload)
{
    QByteArray frame;
    frame.append(static_cast<char>(payload.size() + 3));
    frame.append(static_cast<char>(type));
    frame.append(payload);
    frame.append(static_cast<char>(frameChecksum(frame)));
    return frame;
}

// Puts the sub-code where keyOf() looks for it. With no payload, sub-code 40 becomes 04 80 40 3C.
QByteArray makeModuleFrame(std::uint8_t subCode, const QByteArray &payload)
{
    return makeFrame(msgModule, QByteArray(1, static_cast<char>(subCode)) + payload);
}

// The counterpart of shortAt(): 740 becomes 02 E4, and negative numbers go out as two's
// complement.
QByteArray beShort(int value)
{
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    QByteArray out;
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
    return out;
}

// An empty text still yields its terminator, so the fields after it keep their place.
QByteArray textField(const QByteArray &text)
{
    return text + QByteArray(1, '\0');
}

UnitEmulator::UnitEmulator(UnitDescription description, QString path)
    : mDesc(std::move(description)), mDevicePath(std::move(path))
{
    // The handlers installed here capture this object's address, so they work only for the object
    // they were made in.
    installDefaultReplies();
}

// Turns a frame into the key used by the reply table, the fault rules and the request log. Module
// frames share one type, so their sub-code goes into the key too. A frame too short to have a key
// gives -1.
int UnitEmulator::keyOf(const QByteArray &frame)
{
    if (frame.size() < 2)
        return -1;
    const auto type = static_cast<std::uint8_t>(frame[1]);
    if (type == msgModule)
        return frame.size() >= 3 ? moduleKey(static_cast<std::uint8_t>(frame[2])) : -1;
    return type;
}

// Handlers get the frame from its length byte on, so byte 1 is the type and the first argument is
// byte 2. A test can replace or remove entries later by the same key.
void UnitEmulator::installDefaultReplies()
{
    // Each entry answers from the live description, so a test may change it between requests.
    mReplies[msgPresenceRequest] = [](const QByteArray &) { return one(makeFrame(msgPresence)); };
    mReplies[msgHeaderRequest] = [this](const QByteArray &) { return one(headerFrame()); };
    mReplies[msgVersionRequest] = [this](const QByteArray &) { return one(versionFrame()); };
    mReplies[msgSystemInfoRequest] = [this](const QByteArray &) {
        // A version of 0 or less makes the unit behave as if it did not know this request.
        if (mDesc.protocolVersion <= 0)
            return one(makeFrame(msgUnsupported));
        return one(makeFrame(msgSystemInfo, QByteArray(1, byteOf(mDesc.protocolVersion))));
    };
    mReplies[moduleKey(modHeaderRequest)] = [this](const QByteArray &) {
        return one(mDesc.hasModule ? moduleHeaderFrame() : makeFrame(msgUnsupported));
    };
    mReplies[msgControlBlock] = [this](const QByteArray &frame) { return onControlBlock(frame); };
    mReplies[msgRename] = [this](const QByteArray &frame) {
        // 09, name, 00: the name ends at its NUL or at the frame's checksum.
        const QByteArray body = frame.mid(2, frame.size() - 3);
        // The slice above leaves out length, type and checksum: 06 09 'A' 'B' 00 and checksum
        // gives "AB" plus its terminator. The next header reply carries the new name.
        const qsizetype nul = body.indexOf('\0');
        mDesc.name = nul < 0 ? body : body.left(nul);
        return one(makeFrame(msgRenameAck));
    };

    mReplies[msgMenuCountRequest] = [this](const QByteArray &) {
        return one(makeFrame(msgMenuCount, QByteArray(1, byteOf(static_cast<int>(mDesc.menus.size())))));
    };
    mReplies[msgMenuHeaderRequest] = [this](const QByteArray &frame) {
        const int index = byteAt(frame, 2);
        // The request names a position in the menu list, while the reply carries the number stored
        // in the menu found there.
        if (index >= static_cast<int>(mDesc.menus.size()))
            return one(makeFrame(msgNotAcknowledged));
        const EmulatedMenu &m = mDesc.menus[static_cast<std::size_t>(index)];
        QByteArray payload;
        payload.append(byteOf(m.number));
        payload.append(byteOf(static_cast<int>(m.entries.size())));
        for (int e : m.entries)
            payload.append(byteOf(e));
        payload.append(textField(m.name));
        return one(makeFrame(msgMenuHeader, payload));
    };
    mReplies[msgDefinitionRequest] = [this](const QByteArray &frame) {
        const EmulatedControl *c = mDesc.control(byteAt(frame, 2));
        if (!c)
            return one(makeFrame(msgNotAcknowledged));
        QByteArray payload;
        payload.append(byteOf(c->number)); // byte 2: the control described, byte 3 unused
        payload.append('\0');
        payload.append(textField(c->name));
        payload.append(beShort(c->minimum));
        payload.append(beShort(c->maximum));
        payload.append(beShort(c->defaultValue));
        payload.append(byteOf(c->pui));
        payload.append('\0');
        payload.append(byteOf(c->decimalPlaces));
        payload.append(textField(c->unitName));
        // Only the number of list items is sent; their texts are fetched one at a time with the
        // list item request below.
        payload.append(byteOf(static_cast<int>(c->valueList.size())));
        return one(makeFrame(msgDefinition, payload));
    };
    mReplies[msgListItemRequest] = [this](const QByteArray &frame) {
        const EmulatedControl *c = mDesc.control(byteAt(frame, 2));
        const int item = byteAt(frame, 3);
        // The control is tested first because the item check reads its list. Items count from 0,
        // so with three items number 3 is refused.
        if (!c || item >= c->valueList.size())
            return one(makeFrame(msgNotAcknowledged));
        QByteArray payload;
        payload.append(byteOf(c->number));
        payload.append(byteOf(item));
        payload.append(textField(c->valueList[item]));
        return one(makeFrame(msgListItem, payload));
    };
    mReplies[msgValueRequest] = [this](const QByteArray &frame) {
        const EmulatedControl *c = mDesc.control(byteAt(frame, 2));
        return one(c ? valueFrame(*c) : makeFrame(msgNotAcknowledged));
    };
    mReplies[msgStringRequest] = [this](const QByteArray &frame) {
        const EmulatedControl *c = mDesc.control(byteAt(frame, 2));
        return one(c ? stringFrame(*c) : makeFrame(msgNotAcknowledged));
    };
    mReplies[msgSetValue] = [this](const QByteArray &frame) { return onSetValue(frame); };
    mReplies[msgSetString] = [this](const QByteArray &frame) { return onSetString(frame); };

    // Firmware hand-over and console.
    mReplies[msgGoKernel] = [this](const QByteArray &) {
        // The change is only noted here; the acknowledgement goes out and the reply table stays as
        // it is.
        mModeChange = ModeChange::Kernel;
        return one(makeFrame(msgGoKernelAck));
    };
    mReplies[msgErase] = [](const QByteArray &) { return one(makeFrame(msgEraseAck)); };
    mReplies[msgSRecord] = [this](const QByteArray &frame) {
        // The line: from byte 2 up to its 0x00 (or the checksum).
        QByteArray line = frame.mid(2, frame.size() - 3);
        if (const auto zero = line.indexOf('\0'); zero >= 0)
            line.truncate(zero);
        // Taken before the line is added, so the first line has index 0, the numbering
        // sRecordStatusAt uses.
        const int index = static_cast<int>(mSRecords.size());
        mSRecords << line;
        int status = mDesc.sRecordStatus;
        // Lines that end a file are acknowledged with 255 unless the map below has an entry for
        // their index; the entry is looked up last and so wins.
        if (line.startsWith("S7") || line.startsWith("S8") || line.startsWith("S9"))
            status = 255;
        if (const auto at = mDesc.sRecordStatusAt.find(index); at != mDesc.sRecordStatusAt.end())
            status = at->second;
        // A negative status means no acknowledgement at all, though the line has already been
        // recorded.
        if (status < 0)
            return QList<QByteArray>{};
        return one(makeFrame(msgSRecordAck, QByteArray(1, byteOf(status))));
    };
    mReplies[msgReset] = [this](const QByteArray &) {
        mModeChange = ModeChange::Reset;
        return one(makeFrame(msgResetAck));
    };
    mReplies[moduleKey(modGoKernel)] = [this](const QByteArray &) {
        mModeChange = ModeChange::Kernel;
        return one(makeModuleFrame(modGoKernelAck));
    };
    mReplies[moduleKey(modGoBoot)] = [this](const QByteArray &) {
        mModeChange = ModeChange::Bootloader;
        return one(makeModuleFrame(modGoBootAck));
    };
    mReplies[moduleKey(modReset)] = [this](const QByteArray &) {
        mModeChange = ModeChange::Reset;
        return one(makeModuleFrame(modResetAck));
    };
    mReplies[msgConsole] = [this](const QByteArray &) {
        return one(makeFrame(msgConsole, mDesc.consoleOutput));
    };
}

QByteArray UnitEmulator::headerFrame() const
{
    return makeFrame(msgHeader,
                     textField(mDesc.modelNumber) + textField(mDesc.modelName) + textField(mDesc.name));
}

QByteArray UnitEmulator::versionFrame() const
{
    return makeFrame(msgVersion, textField(mDesc.swVersion) + textField(mDesc.hwVersion) +
                                     textField(mDesc.serial) + textField(mDesc.versionExtra));
}

QByteArray UnitEmulator::moduleHeaderFrame() const
{
    // Three fixed slots of 16 bytes each, so every field starts at a known offset whatever its
    // text length.
    return makeModuleFrame(modHeader, slot(mDesc.moduleSerial, moduleSlot) +
                                          slot(mDesc.moduleSwVersion, moduleSlot) +
                                          slot(mDesc.moduleHwVersion, moduleSlot));
}

QByteArray UnitEmulator::selectionBlock() const
{
    const EmulatedSelection &s = mDesc.selection;
    QByteArray block;
    block.append(byteOf(selectionReportLength));
    block.append(byteOf(s.protocol));
    block.append(byteOf(s.target));
    block.append(byteOf(cbSelectionReport));
    block.append(beShort(s.left));
    block.append(beShort(s.right));
    block.append(beShort(s.top));
    block.append(beShort(s.bottom));
    block.append(byteOf(s.aspect));
    block.append(beShort(s.videoWidth));
    block.append(beShort(s.videoHeight));
    block.append(byteOf(s.registerByte));
    block.append(byteOf(s.litRegisters));
    // This checksum covers the block alone. selectionFrame() then wraps the block into a frame
    // with a second checksum, 23 bytes in all.
    block.append(static_cast<char>(frameChecksum(block)));
    return block;
}

QByteArray UnitEmulator::selectionFrame() const
{
    return makeFrame(msgControlBlockReply, selectionBlock());
}

// Not tied to a request in the default reply table; it goes out through sendKernelHeader().
QByteArray UnitEmulator::kernelHeaderFrame() const
{
    return makeFrame(msgKernelHeader,
                     textField(mDesc.kernelVersion) + textField(mDesc.hwVersion) + textField(mDesc.serial));
}

// Control 0 at value 10 gives 06 19 00 00 0A D7. The status byte follows the value only for
// controls that have one.
QByteArray UnitEmulator::valueFrame(const EmulatedControl &control) const
{
    QByteArray payload;
    payload.append(byteOf(control.number));
    payload.append(beShort(control.value));
    if (control.withStatus)
        payload.append(byteOf(control.status));
    return makeFrame(msgValue, payload);
}

QByteArray UnitEmulator::stringFrame(const EmulatedControl &control) const
{
    QByteArray payload;
    payload.append(byteOf(control.number));
    payload.append(textField(control.text));
    if (mDesc.protocolVersion >= 3)
        payload.append(byteOf(control.display));
    return makeFrame(msgString, payload);
}

QList<QByteArray> UnitEmulator::onControlBlock(const QByteArray &frame)
{
    // 40 [n][protocol][target][command][arguments][block checksum]
    const int n = byteAt(frame, 2);
    // The block's length byte counts itself, so this slice is the block with its checksum. It is
    // logged before the support check, so a test sees it even when the unit refuses it.
    mBlocks.append(frame.mid(2, n));
    if (!mDesc.hasSelectionBlock)
        return one(makeFrame(msgUnsupported));
    // A selection needs 14 bytes: length, protocol, target, command, four edges of two bytes,
    // aspect and checksum. The block starts at frame byte 2, so its command is byte 5 and its
    // first edge byte 6. Another command or a shorter block changes nothing and gets the current
    // selection back.
    if (byteAt(frame, 5) == cbSelection && n >= 14) {
        EmulatedSelection &s = mDesc.selection;
        s.left = shortAt(frame, 6);
        s.right = shortAt(frame, 8);
        s.top = shortAt(frame, 10);
        s.bottom = shortAt(frame, 12);
        s.aspect = byteAt(frame, 14);
    }
    return one(selectionFrame());
}

QList<QByteArray> UnitEmulator::onSetValue(const QByteArray &frame)
{
    // 1A n hi lo flag, then zeros in the 40-byte form (a 7- or a 42-byte frame).
    EmulatedControl *c = mDesc.control(byteAt(frame, 2));
    // The flag sits in byte 5, so a frame must have at least 6 bytes before it can be told apart.
    if (!c || frame.size() < 6)
        return one(makeFrame(msgNotAcknowledged));
    if (byteAt(frame, 5) == 6) {
        // Flag 6 names one bit of the control's word (an output-bus assignment): the unit
        // flips it and reports the new word.
        c->value = static_cast<std::int16_t>(static_cast<std::uint16_t>(c->value) ^
                                             static_cast<std::uint16_t>(shortAt(frame, 3)));
    } else {
        // Out-of-range values are pulled to the nearest limit: 70 for a control limited to 50 is
        // stored as 50. The reply carries the stored value, so the host learns what was kept.
        c->value = std::clamp(shortAt(frame, 3), c->minimum, c->maximum);
    }
    return one(valueFrame(*c));
}

QList<QByteArray> UnitEmulator::onSetString(const QByteArray &frame)
{
    // 1D n text 00 zeros; the text ends at its NUL or at the checksum.
    EmulatedControl *c = mDesc.control(byteAt(frame, 2));
    // Four bytes are length, type, number and checksum, which is a request to set an empty text.
    if (!c || frame.size() < 4)
        return one(makeFrame(msgNotAcknowledged));
    const QByteArray body = frame.mid(3, frame.size() - 4);
    const qsizetype nul = body.indexOf('\0');
    c->text = nul < 0 ? body : body.left(nul);
    return one(stringFrame(*c));
}

// Like the other send functions here, it queues a frame no request asked for. With afterReads at 0
// it is due at the next read.
void UnitEmulator::sendKernelHeader(int afterReads)
{
    sendUnasked(kernelHeaderFrame(), afterReads);
}

void UnitEmulator::sendModuleStartupNotice(int afterReads)
{
    sendUnasked(makeModuleFrame(modStartupNotice), afterReads);
}

void UnitEmulator::sendConsoleOutput(const QByteArray &text, int afterReads)
{
    sendUnasked(makeFrame(msgConsole, text), afterReads);
}

void UnitEmulator::sendModalDialogSetup(int afterReads)
{
    sendUnasked(makeFrame(msgModalSetup), afterReads);
}

void UnitEmulator::sendModalDialogResponse(int afterReads)
{
    sendUnasked(makeFrame(msgModalResponse), afterReads);
}

// Replaces the handler for this key or adds one for a key that had none. The new handler takes
// over completely, including any change the default made to the description.
void UnitEmulator::setReply(int key, ReplyHandler handler)
{
    mReplies[key] = std::move(handler);
}

// The frames are queued as given apart from padding or cutting to report size; no checksum is
// worked out, so they may be malformed on purpose.
void UnitEmulator::setReplyFrames(int key, QList<QByteArray> canned)
{
    mReplies[key] = [canned = std::move(canned)](const QByteArray &) { return canned; };
}

// A request without a handler is answered with Unsupported, not with silence; use the NoAnswer
// fault for that.
void UnitEmulator::clearReply(int key)
{
    mReplies.erase(key);
}

void UnitEmulator::sendUnasked(const QByteArray &frame, int afterReads)
{
    queueFrame(frame, afterReads);
}

void UnitEmulator::sendRawReport(const QByteArray &report, int afterReads)
{
    // Skips the padding, so the host receives exactly these bytes, up to its own read limit. After
    // 5 reads, an afterReads of 2 makes it due at read 8: reads 6 and 7 pass first.
    mOutQueue.push_back({report, mReads + 1 + std::max(0, afterReads)});
}

// Without a key the rule fits any request. Rules are tried in the order they were added, and each
// is used up after the given number of hits unless that number is `always`.
void UnitEmulator::injectFault(Fault fault, std::optional<int> key, int times)
{
    mRules.push_back({key, fault, 0, times});
}

void UnitEmulator::delayReply(int readsToWait, std::optional<int> key, int times)
{
    // An empty fault marks the rule as a delay, which is how takeRule() tells the two kinds apart.
    mRules.push_back({key, std::nullopt, std::max(0, readsToWait), times});
}

void UnitEmulator::failWrites(int afterWrites)
{
    // With 2, two more writes succeed and the ones after them fail until clearFaults(). A value of
    // -1 means no failure is planned.
    mWritesBeforeFailure = std::max(0, afterWrites);
}

void UnitEmulator::setErrorText(const QString &text, int afterWrites)
{
    // The text applies at once or during the write with that number: 1 means the very next
    // successful write. Setting it at once also cancels a pending text.
    if (afterWrites <= 0) {
        mErrorText = text;
        mWritesBeforeErrorText = -1;
    } else {
        mPendingErrorText = text;
        mWritesBeforeErrorText = afterWrites;
    }
}

void UnitEmulator::clearErrorText()
{
    mErrorText = QStringLiteral("Success");
    mWritesBeforeErrorText = -1;
}

// Resets the planned trouble only. Reports already queued, the read pacing and an unplugged state
// stay as they are.
void UnitEmulator::clearFaults()
{
    mRules.clear();
    mWritesBeforeFailure = -1;
    clearErrorText();
    mOpenFailure = Hid::OpenFailure::None;
    mOpenError.clear();
}

// Built from the frame log, so it also holds requests that went unanswered because of a wrong
// checksum.
QList<int> UnitEmulator::requestLog() const
{
    QList<int> keys;
    keys.reserve(mFrames.size());
    for (const QByteArray &f : mFrames)
        keys.append(keyOf(f));
    return keys;
}

// The read and write counters and the recorded firmware lines are kept; due times in the queue
// depend on the read counter.
void UnitEmulator::clearLogs()
{
    mReports.clear();
    mFrames.clear();
    mBlocks.clear();
}

QByteArray UnitEmulator::padToReport(const QByteArray &frame) const
{
    // hidraw hands over an unnumbered input report without its report-id byte.
    const int dataLength = std::max(1, mDesc.inputReportLength - 1);
    // Frames longer than the report are cut and shorter ones filled with zeros: a report length of
    // 65 gives 64 bytes here.
    QByteArray report = frame.left(dataLength);
    report.append(QByteArray(dataLength - report.size(), '\0'));
    return report;
}

void UnitEmulator::queueFrame(const QByteArray &frame, int delayReads)
{
    // The +1 is there because hostRead() raises its counter before it compares, so a delay of 0
    // means the next read.
    mOutQueue.push_back({padToReport(frame), mReads + 1 + std::max(0, delayReads)});
}

std::optional<UnitEmulator::FaultRule> UnitEmulator::takeRule(int key, bool wantDelay)
{
    for (auto it = mRules.begin(); it != mRules.end(); ++it) {
        // Skips delay rules when a fault is wanted and fault rules when a delay is wanted.
        if (it->fault.has_value() == wantDelay)
            continue;
        if (it->key && *it->key != key)
            continue;
        // Copied before the count goes down, because the rule may be erased on the next line.
        FaultRule hit = *it;
        if (it->remaining != always && --it->remaining <= 0)
            mRules.erase(it);
        return hit;
    }
    return std::nullopt;
}

// The handler runs before any fault is applied, so a set request changes the description even when
// its reply is then dropped or spoilt. That is the case of a unit that obeyed but was not heard.
void UnitEmulator::answer(const QByteArray &frame)
{
    const int key = keyOf(frame);
    QList<QByteArray> out;
    if (auto handler = mReplies.find(key); handler != mReplies.end())
        out = handler->second(frame);
    else
        out = {makeFrame(msgUnsupported)};

    // Fault and delay are taken separately, so one request can use up one of each and get a spoilt
    // reply that also comes late.
    const std::optional<FaultRule> fault = takeRule(key, false);
    const std::optional<FaultRule> delay = takeRule(key, true);
    const int delayReads = delay ? delay->delayReads : 0;
    if (fault) {
        switch (*fault->fault) {
        case Fault::NoAnswer:
            out.clear();
            break;
        case Fault::NotAcknowledged:
            out = {makeFrame(msgNotAcknowledged)};
            break;
        case Fault::Unsupported:
            out = {makeFrame(msgUnsupported)};
            break;
        // Flipping bits with a value other than 0 makes sure the byte differs from the right
        // checksum.
        case Fault::BadChecksum:
            for (QByteArray &f : out)
                f[f.size() - 1] = static_cast<char>(f.back() ^ 0x5A);
            break;
        // Only the length byte changes here and in the next case; the checksum stays the one made
        // for the real length.
        case Fault::LengthZero:
            for (QByteArray &f : out)
                f[0] = 0;
            break;
        case Fault::Length65:
            for (QByteArray &f : out)
                f[0] = 65;
            break;
        // Bypasses queueFrame(), whose padding would bring the report back to full size. A 6-byte
        // frame goes out as 5 bytes.
        case Fault::ShortReport:
            // The report ends one byte before the frame's own length says it should.
            for (const QByteArray &f : out)
                mOutQueue.push_back({f.left(std::max<qsizetype>(1, f.size() - 1)), mReads + 1 + delayReads});
            return;
        }
    }
    // Frames of one answer fall due together, but each read takes a single report, so they arrive
    // in order over successive reads.
    for (const QByteArray &f : out)
        queueFrame(f, delayReads);
}

int UnitEmulator::hostWrite(const QByteArray &report)
{
    // Counts failed attempts too.
    ++mWrites;
    if (mUnplugged) {
        mErrorText = QStringLiteral("No such device");
        return -1;
    }
    // The counter stays at 0 once it gets there, so later writes fail as well. A write that fails
    // here is neither logged nor answered.
    if (mWritesBeforeFailure == 0) {
        mErrorText = QStringLiteral("Broken pipe");
        return -1;
    }
    if (mWritesBeforeFailure > 0)
        --mWritesBeforeFailure;
    if (mWritesBeforeErrorText > 0 && --mWritesBeforeErrorText == 0) {
        mErrorText = mPendingErrorText;
        mWritesBeforeErrorText = -1;
    }

    mReports.append(report);
    // [0x00 report id][L][type]...: a report that does not hold a whole frame is logged raw only.
    if (report.size() >= 3 && report[0] == 0) {
        const int length = static_cast<std::uint8_t>(report[1]);
        // The length byte does not count the report id, hence the 1 taken off. The report 00 03 01
        // FC holds a frame of 3 bytes; what follows the frame is ignored.
        if (length >= 2 && length <= report.size() - 1) {
            const QByteArray frame = report.mid(1, length);
            // Logged before the checksum is judged, so tests can also inspect frames the unit
            // ignores.
            mFrames.append(frame);
            const bool checksumOk =
                frameChecksum(frame.left(length - 1)) == static_cast<std::uint8_t>(frame.back());
            // A unit drops frames that fail the checksum, as it would line noise.
            if (checksumOk)
                answer(frame);
        }
    }
    // The host sees a full write even if the frame was dropped; it can tell only by the missing
    // reply.
    return static_cast<int>(report.size());
}

// No value means the device is gone, while an empty array means nothing is ready yet. Callers must
// keep the two apart.
std::optional<QByteArray> UnitEmulator::hostRead(int maxLength)
{
    if (mUnplugged) {
        mErrorText = QStringLiteral("No such device");
        return std::nullopt;
    }
    // This counter is the emulator's clock, so empty reads move delayed reports closer too.
    ++mReads;
    // Spaces the reports out: with 3 reads per report and one delivered at read 10, reads 11 and
    // 12 come back empty and 13 may deliver.
    if (mReadsPerReport > 0 && mReads - mLastReportRead < mReadsPerReport)
        return QByteArray();
    // Takes the first report in the queue that is due, so a delayed one can be overtaken by
    // reports queued after it.
    for (auto it = mOutQueue.begin(); it != mOutQueue.end(); ++it) {
        if (it->dueAtRead <= mReads) {
            // What exceeds maxLength is lost, because the whole entry is erased below.
            QByteArray report = it->report.left(std::max(0, maxLength));
            mOutQueue.erase(it);
            mLastReportRead = mReads;
            return report;
        }
    }
    return QByteArray();
}

bool UnitEmulator::hostOpen()
{
    // A refused open is not counted.
    if (mUnplugged || mOpenFailure != Hid::OpenFailure::None)
        return false;
    ++mOpens;
    // The open still succeeds; only the error text changes.
    if (!mOpenError.isEmpty())
        mErrorText = mOpenError;
    return true;
}

void UnitEmulator::unplug()
{
    // From here on opening, reading and writing all fail, and replies still waiting are thrown
    // away.
    mUnplugged = true;
    mOutQueue.clear();
}

} // namespace GlintarTest
