#pragma once
// The units' message protocol: the frame every message travels in, and the index of every
// message type. This header is the one place to look up a message code.
//
// Frame, both directions:  [L][type][payload ...][checksum]
//   L         total length in bytes, counting itself, the type, the payload and the checksum (1..64)
//   checksum  makes all L bytes sum to 0 modulo 256
// 16-bit fields are signed two's complement, high byte first. Texts are their bytes followed by one
// 0x00 (no length field); a received byte becomes the character with the same code.
//
// On the wire a frame sits at the start of one HID report. Going out, the report is
// [0x00 report id][frame][0x00 ...] filled to the device's input-report length; coming in, the
// report holds at most 64 bytes, frame first, and whatever follows byte L-1 is ignored.
//
// Senders queue a message without its frame (type byte + payload, at most 62 bytes); the length
// byte and the checksum are added when it is written.
//
// A request is answered by type + 1 (0x05 -> 0x06, module sub-code 0x40 -> 0x41), except that set
// value (0x1A) is answered by the value reply 0x19, set string (0x1D) by the string reply 0x1C, and
// console output keeps the console command's type 0x62. Any request may instead be answered by
// 0x03 (not acknowledged) or 0x04 (unsupported message). Unasked: the kernel header, the module's
// start-up notice, console output and the two modal dialog notices.

#include <QtGlobal>
#include <array>
#include <string_view>

namespace GLProtocol {

inline constexpr int kMaxFrameLength = 64;           // a frame fills at most one 64-byte report
inline constexpr int kMaxQueuedMessage = 62;         // type + payload: L and the checksum take two bytes
inline constexpr int kReadReportLength = 64;         // each HID read asks for at most this much
inline constexpr int kDefaultInputReportLength = 65; // report id + 64 bytes

enum class Direction { Out, In };

// Message types. "Out" goes to the unit, "In" comes from it. Payload layouts in the comments;
// offsets count from the frame's first byte (the length byte), so the payload starts at 2.
enum Message : quint8 {
    kPresenceRequest = 0x01,      // out: sent on every step of an idle unit; no payload
    kPresence = 0x02,             // in: no payload
    kNotAcknowledged = 0x03,      // in: no payload
    kUnsupportedMessage = 0x04,   // in: no payload
    kHeaderRequest = 0x05,        // out: no payload
    kHeader = 0x06,               // in: model number, model name, name (three texts)
    kVersionRequest = 0x07,       // out: no payload
    kVersion = 0x08,              // in: software version, hardware version, serial number, fourth text
    kRename = 0x09,               // out: new name text (at most 38 bytes), not padded
    kRenameAck = 0x0A,            // in: no payload
    kMenuCountRequest = 0x10,     // out: no payload
    kMenuCount = 0x11,            // in: [2] number of menus
    kMenuHeaderRequest = 0x12,    // out: [2] menu index
    kMenuHeader = 0x13,           // in: [2] menu number, [3] n, [4..3+n] control numbers / layout
                                  //     codes (201..255), then the menu name text
    kControlDefRequest = 0x14,    // out: [2] control number
    kControlDef = 0x15,           // in: [2][3] unused, name text, min, max, default (16-bit each),
                                  //     presentation code, unused byte, decimal places, unit-name
                                  //     text, value-list item count
    kValueListItemRequest = 0x16, // out: [2] control number, [3] item index
    kValueListItem = 0x17,        // in: [2][3] unused, [4] item text
    kValueRequest = 0x18,         // out: [2] control number
    kValue = 0x19,                // in: [2] control number, [3..4] value, [5] status byte only when L is 7
                                  //     (0 enabled, 1 disabled)
    kSetValue = 0x1A,             // out: [1] control number, [2..3] value, [4] flag (40-byte body as
                                  //     queued by SetControl; widgets queue the 5-byte form)
    kStringRequest = 0x1B,        // out: [2] control number
    kString = 0x1C,               // in: [2] control number, text, then a display byte when the unit's
                                  //     protocol version is 3 or more
    kSetString = 0x1D,            // out: [1] control number, text (at most 37 bytes) + 0x00, zero
                                  //     filled to 40 bytes
    kControlBlock = 0x40,         // out: a control block follows the code (selection request and
                                  //     the selections of the screen-selection role)
    kControlBlockReply = 0x41,    // in: one control block from byte 2
    kSRecord = 0x54,              // out: one S-record line (firmware updater)
    kSRecordAck = 0x55,           // in: [2] status: 0 ok, 1 format, 2 checksum, 3 target address,
                                  //     4 target write error, 255 end of data
    kGoKernel = 0x56,             // out: no payload
    kGoKernelAck = 0x57,          // in: no payload
    kReset = 0x58,                // out: no payload
    kResetAck = 0x59,             // in: no payload
    kKernelHeader = 0x5B,         // in, unasked: kernel version, hardware version, serial number texts
    kErase = 0x5C,                // out: no payload
    kEraseAck = 0x5D,             // in: no payload
    kSystemInfoRequest = 0x60,    // out: no payload
    kSystemInfo = 0x61,           // in: [2] protocol version
    kConsole = 0x62,              // out: console command; in: console output, L-3 text bytes from 2
    kModalDialogSetup = 0x66,     // in: not read
    kModalDialogResponse = 0x67,  // in: not read
    kModule = 0x80,               // both: USB enhancement module message, sub-code in byte 2
};

// Sub-codes of kModule (byte 2 of the frame).
enum ModuleSubCode : quint8 {
    kModuleStartupNotice = 0x02, // in: none read
    kModuleGoKernel = 0x10,      // out
    kModuleGoKernelAck = 0x11,   // in
    kModuleHeaderRequest = 0x40, // out
    kModuleHeader = 0x41,        // in: bytes 3-18 serial number, 19-34 software version,
                                 //     35-50 hardware version (16-byte slots, NUL-terminated texts)
    kModuleGoBoot = 0xF0,        // out
    kModuleGoBootAck = 0xF1,     // in
    kModuleReset = 0xF2,         // out
    kModuleResetAck = 0xF3,      // in
};

// The control blocks inside kControlBlock and kControlBlockReply are built and read by
// ipc/ControlBlock.h alone.

// Fixed message bodies.
inline constexpr int kSetMessageLength = 40; // set value / set string, as queued by SetControl
inline constexpr int kSetStringMaxText = 37; // room for the text in a set-string message
inline constexpr int kRenameBufferLength = 40;
inline constexpr int kRenameMaxText = 38;

// Control numbers 0..200 name controls; 201..255 in a menu list are layout codes.
inline constexpr int kMaxControlNumber = 200;
inline constexpr int kControlSlots = 256;

// The messages a unit sends on its own, answering no request: the kernel header, console output,
// the two modal dialog notices, the module's start-up notice (subCode: the frame's byte 2), and
// presence, which answers the idle unit's requests that nothing waits for.
constexpr bool isUnasked(quint8 type, quint8 subCode)
{
    switch (type) {
    case kPresence:
    case kKernelHeader:
    case kConsole:
    case kModalDialogSetup:
    case kModalDialogResponse:
        return true;
    case kModule:
        return subCode == kModuleStartupNotice;
    default:
        return false;
    }
}

// The message index as one table: code, direction, name. Readers and log helpers look names up
// here; the enums above are what code compares against.
struct MessageInfo {
    quint8 code;
    Direction direction;
    std::string_view name;
};

inline constexpr std::array kMessageIndex{
    MessageInfo{0x01, Direction::Out, "presence request"},
    MessageInfo{0x02, Direction::In, "presence"},
    MessageInfo{0x03, Direction::In, "not acknowledged"},
    MessageInfo{0x04, Direction::In, "unsupported message"},
    MessageInfo{0x05, Direction::Out, "header request"},
    MessageInfo{0x06, Direction::In, "header"},
    MessageInfo{0x07, Direction::Out, "version request"},
    MessageInfo{0x08, Direction::In, "version"},
    MessageInfo{0x09, Direction::Out, "rename"},
    MessageInfo{0x0A, Direction::In, "rename acknowledgement"},
    MessageInfo{0x10, Direction::Out, "menu count request"},
    MessageInfo{0x11, Direction::In, "menu count"},
    MessageInfo{0x12, Direction::Out, "menu header request"},
    MessageInfo{0x13, Direction::In, "menu header"},
    MessageInfo{0x14, Direction::Out, "control definition request"},
    MessageInfo{0x15, Direction::In, "control definition"},
    MessageInfo{0x16, Direction::Out, "value-list item request"},
    MessageInfo{0x17, Direction::In, "value-list item"},
    MessageInfo{0x18, Direction::Out, "value request"},
    MessageInfo{0x19, Direction::In, "value reply"},
    MessageInfo{0x1A, Direction::Out, "set value"},
    MessageInfo{0x1B, Direction::Out, "string request"},
    MessageInfo{0x1C, Direction::In, "string reply"},
    MessageInfo{0x1D, Direction::Out, "set string"},
    MessageInfo{0x40, Direction::Out, "control-block message"},
    MessageInfo{0x41, Direction::In, "control-block reply"},
    MessageInfo{0x54, Direction::Out, "S-record"},
    MessageInfo{0x55, Direction::In, "S-record acknowledgement"},
    MessageInfo{0x56, Direction::Out, "go-kernel request"},
    MessageInfo{0x57, Direction::In, "go-kernel acknowledgement"},
    MessageInfo{0x58, Direction::Out, "reset"},
    MessageInfo{0x59, Direction::In, "reset acknowledgement"},
    MessageInfo{0x5B, Direction::In, "kernel header"},
    MessageInfo{0x5C, Direction::Out, "erase"},
    MessageInfo{0x5D, Direction::In, "erase acknowledgement"},
    MessageInfo{0x60, Direction::Out, "system information request"},
    MessageInfo{0x61, Direction::In, "system information"},
    MessageInfo{0x62, Direction::Out, "console command"},
    MessageInfo{0x62, Direction::In, "console output"},
    MessageInfo{0x66, Direction::In, "modal dialog setup notice"},
    MessageInfo{0x67, Direction::In, "modal dialog response notice"},
    MessageInfo{0x80, Direction::Out, "module message"},
    MessageInfo{0x80, Direction::In, "module message"},
};

// The index entry of a code in one direction; nullptr for a code the protocol does not define.
constexpr const MessageInfo *findMessage(quint8 code, Direction direction)
{
    for (const auto &m : kMessageIndex)
        if (m.code == code && m.direction == direction)
            return &m;
    return nullptr;
}

} // namespace GLProtocol
