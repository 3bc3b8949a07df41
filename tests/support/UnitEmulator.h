#pragma once
// UnitEmulator: an in-process Glintar unit that answers HID reports byte for byte, for tests.
//
// How to use it
// -------------
//   GlintarTest::EmulatedHidBackend backend;                // a Hid::HidBackend
//   GlintarTest::UnitDescription d;                         // product string, pid, lengths, ...
//   d.productString = "Glintar"; d.productId = 0x0031;
//   auto unit = backend.addUnit(d);                         // "plugs it in": enumerate() lists it
//   auto dev = backend.openPath(unit->path());              // what GLHID opens
//   ... drive a real Glintar through the backend ...
//   QCOMPARE(unit->requestLog(), (QList<int>{0x01, 0x05})); // the wire order of requests
//   backend.unplug(unit);                                   // cable pulled: I/O fails from now on
//
// Devices. EmulatedHidBackend::openPath() may be called more than once for a unit; all devices
// opened on it share the unit's one input queue (hidraw would copy each report to every reader).
//
// Time. Nothing happens on its own: no threads, no timers, no sleeping. A written report is
// answered at once by queueing the reply frames; each read of the opened device delivers at most
// one queued report, the first one that is due. A reply is due on the next read, or, when a delay
// is set (faults below), only after that many reads have passed it by. Delayed replies do not
// hold back later ones, so a reply can arrive after the host has moved on ("wrong state").
//
// Wire format. The host writes [0x00 report id][frame][0x00 fill] of the unit's input report
// length. reportLog() records every accepted write as written; frameLog() the frame found in it
// (L bytes from byte 1), also when its checksum is wrong. A report that does not start with 0x00
// or cannot hold its frame, and a frame whose checksum is wrong, get no answer (a unit drops line
// noise). A read returns one input report as hidraw does for an unnumbered report: the frame
// first, then zeros, input report length - 1 bytes (64 by default), cut to the read's maximum.
// Frame = [L][type][payload][sum], all L bytes summing to 0 mod 256; 16-bit fields high byte
// first.
//
// Descriptions. UnitDescription says everything about a unit (USB identity, input length,
// protocol version, module, selection block, identity texts, menus, controls with values, value
// lists and texts). sampleUnit() is a small complete unit, largeUnit(m, c) a big one;
// UnitDescriptionJson.h converts to and from the device description JSON of the menu cache and
// simulated-unit files (to serve a simulated-unit file, or to write the cache file a unit hits).
//
// Request keys. Replies, faults and the request log are keyed by the request's message type
// (0x01 presence request, 0x05 header request, ...); module messages (type 0x80) are keyed by
// moduleKey(sub-code), e.g. moduleKey(0x40) for the module header request.
//
// Reply table. Every request key has an entry ReplyHandler(frame) -> list of frames to send
// (empty list: the unit stays silent). The defaults come from the UnitDescription, which stays
// live (description() may be changed between reads, e.g. a control's value). A key with no entry
// (or removed with clearReply()) is answered with 0x04, unsupported message. Tests replace one
// entry with setReply()/setReplyFrames() (setReplyFrames(key, {}) makes the unit silent to it).
//
// Default replies (request -> reply):
//   01 -> 02 presence             05 -> 06 header (model number, model name, name)
//   07 -> 08 version (4 texts)    60 -> 61 protocol version (04 when protocolVersion is 0)
//   80 40 -> 80 41 module header (04 without module)
//   40 [block] -> 41 [20-byte selection report] (04 without selection block); a command 0x00
//       block (selection) is applied to the emulated selection first
//   10 -> 11 menu count           12 m -> 13 menu header (03 for a menu index out of range)
//   14 n -> 15 definition         16 n i -> 17 value-list item
//   18 n -> 19 value (7-byte frame with the status byte when withStatus)
//   1B n -> 1C string (+ display byte when protocolVersion >= 3); 03 for an unknown control
//   1A n hi lo flag [zeros] -> 19 with the value clamped to [minimum, maximum] and stored;
//     with flag 6 the value names bits of the word, which are flipped instead
//   1D n text 00 [zeros] -> 1C with the stored text
//   09 name 00 -> 0A, and the new name in every later 06
//   56 -> 57, 80 10 -> 80 11, 5C -> 5D, 54 -> 55 [status], 58 -> 59, 80 F0 -> 80 F1,
//   80 F2 -> 80 F3, 62 text -> 62 consoleOutput
//   The S-record status is per line: sRecordStatusAt[n] for the n-th line received (0-based;
//   -1 there: no answer), else 255 for an end record (a line starting "S7", "S8" or "S9"), else
//   sRecordStatus.
//
// Mode changes. 56 and 80 10 (go to the kernel), 58 and 80 F2 (reset) and 80 F0 (the module's
// bootloader) mark the unit as leaving the bus when the host next closes it; the backend then
// unplugs it and, with followModeChanges() on, plugs in the unit's next form as a new device (see
// EmulatedHidBackend.h).
// Unasked messages: sendUnasked(frame) or the helpers sendKernelHeader() (5B),
// sendModuleStartupNotice() (80 02), sendConsoleOutput() (62), sendModalDialogSetup() (66),
// sendModalDialogResponse() (67).
//
// Faults (each one applies to the next `times` matching requests, or to every one with
// times = always; a rule without request key matches any request):
//   injectFault(Fault::NoAnswer, key)        request swallowed, nothing queued
//   injectFault(Fault::NotAcknowledged, key) answered with 0x03 instead
//   injectFault(Fault::Unsupported, key)     answered with 0x04 instead
//   injectFault(Fault::BadChecksum, key)     reply's checksum byte wrong
//   injectFault(Fault::LengthZero, key)      reply's length byte 0
//   injectFault(Fault::Length65, key)        reply's length byte 65
//   injectFault(Fault::ShortReport, key)     the report read ends before the frame's length byte
//                                            says (L - 1 bytes delivered, no fill)
//   delayReply(reads, key)                   reply held back for `reads` reads, delivered on the
//                                            read after them
//   answerEvery(reads)                       a slow unit: at most one report per `reads` reads,
//                                            the queued ones in order (a backlog builds up)
//   failWrites(afterWrites)                  after that many more accepted writes, write() -> -1
//   setErrorText(text, afterWrites)          error text turns to `text` (not "Success")
//   failOpen(on, why), setOpenErrorText(text) openPath() -> nullptr for the reason why (no
//                                            permission by default) / open "succeeds" with an error
// Unplug (EmulatedHidBackend::unplug) removes the unit from enumeration and drops its queued
// replies; on every device opened on it write() returns -1 and read() std::nullopt, and from the
// first such failure on the error text reads "No such device" (like hidapi, the text changes only
// when a call fails).

#include "platform/hid/HidBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace GlintarTest {

// Key of a module message (type 0x80) with the given sub-code, in the reply table and logs.
constexpr int moduleKey(std::uint8_t subCode)
{
    return 0x100 | subCode;
}
constexpr int always = -1;

// Builds a frame: [L][type][payload][checksum], L = payload size + 3. The emulator's own encoder.
[[nodiscard]] QByteArray makeFrame(std::uint8_t type, const QByteArray &payload = {});
// A module frame: type 0x80, then the sub-code, then the payload.
[[nodiscard]] QByteArray makeModuleFrame(std::uint8_t subCode, const QByteArray &payload = {});
// 16-bit field, high byte first.
[[nodiscard]] QByteArray beShort(int value);
// A text field: the bytes followed by 0x00.
[[nodiscard]] QByteArray textField(const QByteArray &text);
// The checksum that makes all bytes of `frameWithoutChecksum` plus it sum to 0 mod 256.
[[nodiscard]] std::uint8_t frameChecksum(const QByteArray &frameWithoutChecksum);

// One control of an emulated unit (control definition reply 0x15, value 0x19, string 0x1C,
// value-list items 0x17).
struct EmulatedControl {
    int number = 0; // control number 0..200
    QByteArray name = "Control";
    int minimum = 0; // set value (0x1A) is clamped to [minimum, maximum]
    int maximum = 100;
    int defaultValue = 0;
    int pui = 0; // presentation code; 10 and 19 are text controls
    int decimalPlaces = 0;
    QByteArray unitName;
    QList<QByteArray> valueList; // value-list items; their count goes in the definition
    int value = 0;               // current value (16-bit signed on the wire)
    bool withStatus = false;     // value replies carry the status byte (a 7-byte frame)
    int status = 0;              // that status byte: 0 enabled, 1 disabled, others: display code
    QByteArray text;             // current text (string reply / set string)
    int display = 0;             // display byte of the string reply (protocol version >= 3)
};

// One menu of an emulated unit (menu header reply 0x13).
struct EmulatedMenu {
    int number = 0; // menu number the header reply carries
    QByteArray name = "Menu";
    QList<int> entries; // control numbers 0..200 and layout codes 201..255, in order
};

// The unit's screen selection (control-block command 0x02 in reply 0x41).
struct EmulatedSelection {
    int left = 0, right = 0, top = 0, bottom = 0; // crop edges, signed 16-bit
    int aspect = 0;                               // 0 "4:3", 1 "Manual", 2 "16:9"
    int videoWidth = 1920, videoHeight = 1080;
    int registerByte = 0;
    int litRegisters = 0;
    int protocol = 1; // block byte 1; 1 = control-block protocol 1
    int target = 1;   // block byte 2; 1 = the screen-selection target
};

// Everything a test can say about a unit before plugging it in. Identity texts are byte strings:
// they go on the wire as they are.
struct UnitDescription {
    QString productString = QStringLiteral("Glintar 3.0");
    int vendorId = 0x15a2;
    int productId = 0x0800;
    QString manufacturer = QStringLiteral("Vorlo");
    QString serialNumber;           // enumeration's serial; empty by default
    int inputReportLength = 65;     // counting the report-id byte
    int protocolVersion = 2;        // system information reply 0x61; 0: the unit answers 0x04 instead
    bool hasModule = false;         // answers the module header request (80 40) instead of 0x04
    bool hasSelectionBlock = false; // answers 0x40 with a selection report instead of 0x04

    // Header reply 0x06: model number, model name, name.
    QByteArray modelNumber = "GL100";
    QByteArray modelName = "Glintar";
    QByteArray name = "Unit 1";
    // Version reply 0x08: software version, hardware version, serial number, fourth text.
    QByteArray swVersion = "1.0";
    QByteArray hwVersion = "3";
    QByteArray serial = "000001";
    QByteArray versionExtra;
    // Module header 80 41: three 16-byte slots.
    QByteArray moduleSerial = "W0001";
    QByteArray moduleSwVersion = "2.1";
    QByteArray moduleHwVersion = "1";
    // Kernel header 0x5B (sendKernelHeader): kernel version; hardware version and serial above.
    QByteArray kernelVersion = "K1.2";
    EmulatedSelection selection;
    int sRecordStatus = 0;              // status byte of the S-record acknowledgement 0x55
    std::map<int, int> sRecordStatusAt; // per received line (0-based): status, -1 for no answer
    bool inKernel = false;              // the unit runs its kernel: sends 0x5B when plugged in
    QByteArray consoleOutput = "OK";    // text of the console output 0x62 answering a console command

    std::vector<EmulatedMenu> menus;
    std::vector<EmulatedControl> controls;

    // The control with that number, or nullptr.
    [[nodiscard]] EmulatedControl *control(int number);
    [[nodiscard]] const EmulatedControl *control(int number) const;
};

// A small complete unit: two menus ("Video": 0, 1, layout code 201, 2, 3; "Audio": 4, 5) with a
// slider (0), a pull-down with three items (1), a text editor (2, code 10), a read-only text box
// (3, code 1), a text indicator (4, code 19) and a check box with value list (5).
[[nodiscard]] UnitDescription sampleUnit();
// sampleUnit() holding the screen-selection role: it answers 0x40 with its selection, left 100,
// right 740, top 50, bottom 530, aspect 2 ("16:9").
[[nodiscard]] UnitDescription selectionUnit();
// A unit with `menus` menus and `controls` numeric controls spread over them (for benchmarks).
[[nodiscard]] UnitDescription largeUnit(int menus, int controls);

enum class Fault {
    NoAnswer,
    NotAcknowledged,
    Unsupported,
    BadChecksum,
    LengthZero,
    Length65,
    ShortReport,
};

class UnitEmulator {
public:
    // A handler gets the whole received frame (length byte first, checksum last) and returns the
    // frames to send back, in order.
    using ReplyHandler = std::function<QList<QByteArray>(const QByteArray &frame)>;

    explicit UnitEmulator(UnitDescription description, QString path);
    // The reply table refers to this object: it is neither copied nor moved.
    UnitEmulator(const UnitEmulator &) = delete;
    UnitEmulator &operator=(const UnitEmulator &) = delete;

    [[nodiscard]] const QString &path() const { return mDevicePath; }
    [[nodiscard]] const UnitDescription &description() const { return mDesc; }
    [[nodiscard]] UnitDescription &description() { return mDesc; } // live: changes apply at once
    [[nodiscard]] bool pluggedIn() const { return !mUnplugged; }

    // --- the reply table ---
    void setReply(int key, ReplyHandler handler);
    void setReplyFrames(int key, QList<QByteArray> frames); // canned answer
    void clearReply(int key);
    [[nodiscard]] bool hasReply(int key) const { return mReplies.count(key) != 0; }

    // --- unasked messages ---
    // Queues a frame as if the unit sent it on its own; due after `afterReads` reads.
    void sendUnasked(const QByteArray &frame, int afterReads = 0);
    // Queues raw report bytes exactly as given (no fill), for malformed input.
    void sendRawReport(const QByteArray &report, int afterReads = 0);
    void sendKernelHeader(int afterReads = 0);        // 0x5B: kernel version, hw version, serial
    void sendModuleStartupNotice(int afterReads = 0); // 80 02
    void sendConsoleOutput(const QByteArray &text, int afterReads = 0); // 0x62
    void sendModalDialogSetup(int afterReads = 0);                      // 0x66
    void sendModalDialogResponse(int afterReads = 0);                   // 0x67

    // --- frames the unit would send (also used by its reply table) ---
    [[nodiscard]] QByteArray headerFrame() const;       // 0x06
    [[nodiscard]] QByteArray versionFrame() const;      // 0x08
    [[nodiscard]] QByteArray moduleHeaderFrame() const; // 80 41
    [[nodiscard]] QByteArray selectionBlock() const;    // the 20-byte selection report block
    [[nodiscard]] QByteArray selectionFrame() const;    // 0x41 carrying selectionBlock()
    [[nodiscard]] QByteArray kernelHeaderFrame() const; // 0x5B
    [[nodiscard]] QByteArray valueFrame(const EmulatedControl &control) const;  // 0x19
    [[nodiscard]] QByteArray stringFrame(const EmulatedControl &control) const; // 0x1C
    // Control blocks the host sent in 0x40 messages, in order (selection requests included).
    [[nodiscard]] const QList<QByteArray> &controlBlocksReceived() const { return mBlocks; }

    // --- mode changes ---
    enum class ModeChange { None, Kernel, Reset, Bootloader };
    // The mode the unit goes to when the host next closes it (set by the requests above).
    [[nodiscard]] ModeChange pendingModeChange() const { return mModeChange; }
    void setPendingModeChange(ModeChange change) { mModeChange = change; }
    // Called when the host closes a device on the unit (the backend's mode-change hook).
    std::function<void()> onHostClose;
    // S-record lines received (54 frames).
    [[nodiscard]] const QList<QByteArray> &sRecordLines() const { return mSRecords; }

    // --- faults ---
    void injectFault(Fault fault, std::optional<int> key = std::nullopt, int times = 1);
    void delayReply(int reads, std::optional<int> key = std::nullopt, int times = 1);
    void answerEvery(int reads) { mReadsPerReport = std::max(0, reads); }
    void failWrites(int afterWrites = 0);
    void setErrorText(const QString &text, int afterWrites = 0);
    void clearErrorText();
    void failOpen(bool on = true, Hid::OpenFailure why = Hid::OpenFailure::NoPermission)
    {
        mOpenFailure = on ? why : Hid::OpenFailure::None;
    }
    // Why an open of the plugged-in unit fails, None while it opens.
    [[nodiscard]] Hid::OpenFailure openFailure() const { return mOpenFailure; }
    void setOpenErrorText(const QString &text) { mOpenError = text; }
    void clearFaults(); // every fault rule and write/error knob, not the reply table

    // --- what the unit saw ---
    [[nodiscard]] const QList<QByteArray> &reportLog() const { return mReports; } // raw, as written
    [[nodiscard]] const QList<QByteArray> &frameLog() const { return mFrames; }   // frames in them
    [[nodiscard]] QList<int> requestLog() const; // request keys of frameLog, in order
    // Whether a frame received starts (after its length) with request, and more than 40 frames came
    // in all: the description whose last request that is went over the wire and the unit is polled.
    [[nodiscard]] bool polledAfter(QByteArrayView request) const;
    [[nodiscard]] int pendingReports() const { return static_cast<int>(mOutQueue.size()); }
    [[nodiscard]] int openCount() const { return mOpens; }
    [[nodiscard]] int closeCount() const { return mCloses; }
    [[nodiscard]] int writeCount() const { return mWrites; } // write() calls, failed ones included
    [[nodiscard]] int readCount() const { return mReads; }
    void clearLogs();

    // --- the wire, used by the emulated device ---
    [[nodiscard]] int hostWrite(const QByteArray &report);
    [[nodiscard]] std::optional<QByteArray> hostRead(int maxLength);
    [[nodiscard]] QString hostErrorText() const { return mErrorText; }
    [[nodiscard]] bool hostOpen();
    void hostClose()
    {
        ++mCloses;
        if (onHostClose)
            onHostClose();
    }
    void unplug();

    // The request key of a received frame (type, or moduleKey(sub-code) for 0x80); -1 if too short.
    [[nodiscard]] static int keyOf(const QByteArray &frame);

private:
    struct Pending {
        QByteArray report;
        int dueAtRead; // delivered on a read whose number (1-based) is at least this
    };
    struct FaultRule {
        std::optional<int> key;
        std::optional<Fault> fault; // none: a delay rule
        int delayReads = 0;
        int remaining = 1;
    };

    void installDefaultReplies();
    void queueFrame(const QByteArray &frame, int delayReads);
    QByteArray padToReport(const QByteArray &frame) const;
    void answer(const QByteArray &frame);
    std::optional<FaultRule> takeRule(int key, bool wantDelay);
    QList<QByteArray> onControlBlock(const QByteArray &frame);
    QList<QByteArray> onSetValue(const QByteArray &frame);
    QList<QByteArray> onSetString(const QByteArray &frame);

    UnitDescription mDesc;
    QString mDevicePath;
    std::map<int, ReplyHandler> mReplies;
    std::vector<FaultRule> mRules;
    std::vector<Pending> mOutQueue;
    QList<QByteArray> mReports;
    QList<QByteArray> mFrames;
    QList<QByteArray> mBlocks;
    int mReads = 0;
    int mReadsPerReport = 0; // 0: no pace
    int mLastReportRead = 0;
    int mWrites = 0;
    int mOpens = 0;
    int mCloses = 0;
    int mWritesBeforeFailure = -1; // -1: writes do not fail
    int mWritesBeforeErrorText = -1;
    QString mPendingErrorText;
    QString mErrorText = QStringLiteral("Success");
    Hid::OpenFailure mOpenFailure = Hid::OpenFailure::None;
    QString mOpenError;
    bool mUnplugged = false;
    ModeChange mModeChange = ModeChange::None;
    QList<QByteArray> mSRecords;
};

} // namespace GlintarTest
