#pragma once
// The control block: the one byte format of every screen-selection command, both as one whole
// IPC frame between Glintar Control and Framewick and as the payload of the device messages
// 0x40 (to a unit) and 0x41 (from a unit).
//
//   [L][protocol 0x01][target 0x01][command][arguments ...][checksum]
//
// L counts the whole block, itself and the checksum included; the checksum brings the byte sum
// of all L bytes to 0 modulo 256. 16-bit arguments are signed, high byte first; single bytes are
// unsigned. Both programs build and read blocks only through this header: the IPC links on
// both sides, and the device layer, which builds its selection request here and takes every
// block a unit sends through examine().
//
// Command table (argument offsets count from the block's first byte):
//   0x00 selection         left@4 right@6 top@8 bottom@10 (int16), aspect@12           L 14
//   0x01 selection request                                                              L 5
//   0x02 selection report  edges as 0x00, aspect@12, video width@13 height@15 (int16),
//                          a register byte@17 no one interprets, lit registers@18       L 20
//   0x03 full screen                                                                    L 5
//   0x04 register set      register 1..8 @4                                             L 6
//   0x05 register recall   register 1..8 @4                                             L 6
//   0xF0 quit (to Framewick)                                                            L 5
//   0xF1 request now                                                                    L 5
//   0xF2 busy (Framewick's user holds the frame)                                        L 5
//   0xF3 unnamed, unused                                                                L 5
//   0xF4 settings          output screen@4 (1 byte), frame colour@5..8 (0x00RRGGBB,
//                          high byte first; the reader ignores the top byte)           L 10
//   0xF5 show preferences                                                               L 5

#include "ipc/SelectionReport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace ControlBlock {

constexpr quint8 kProtocol = 0x01;
constexpr quint8 kTarget = 0x01;

enum Command : quint8 {
    kSelection = 0x00,
    kSelectionRequest = 0x01,
    kSelectionReport = 0x02,
    kFullScreen = 0x03,
    kRegisterSet = 0x04,
    kRegisterRecall = 0x05,
    kQuit = 0xF0,
    kRequestNow = 0xF1,
    kBusy = 0xF2,
    kUnnamed = 0xF3,
    kSettings = 0xF4,
    kShowPreferences = 0xF5,
};

// The shortest and longest blocks of the table; a length byte outside them frames nothing.
constexpr int kMinLength = 5;
constexpr int kMaxLength = 20;

// Offsets of the fields.
constexpr int kLengthAt = 0;
constexpr int kCommandAt = 3;
constexpr int kLeftAt = 4;
constexpr int kRightAt = 6;
constexpr int kTopAt = 8;
constexpr int kBottomAt = 10;
constexpr int kAspectAt = 12;
constexpr int kVideoWidthAt = 13;
constexpr int kVideoHeightAt = 15;
constexpr int kRegister0At = 17;
constexpr int kRegister1At = 18;
constexpr int kRegisterAt = 4;
constexpr int kScreenAt = 4;
constexpr int kColourAt = 5;

// The length a block of the command has by the table; 0 for a command outside it.
[[nodiscard]] int lengthOf(quint8 command);

// What the bytes at the start of data make of a block, tested field by field as far as they go:
// the length byte within the table's bounds, protocol and target 1, a command of the table, the
// length byte that command's length, then the checksum over the whole block. A fault is found as
// soon as the bytes that show it are there, so a start no block of the table can have never
// waits for the rest.
enum class Fault : quint8 {
    None,
    BadLength,      // the length byte outside kMinLength..kMaxLength
    UnknownCommand, // a protocol, target or command outside the table
    WrongLength,    // a command of the table behind a length byte not its own
    BadChecksum,
};
struct Reading {
    Fault fault = Fault::None;
    int length = 0;     // the length byte (0 for empty data)
    quint8 command = 0; // the command byte, 0 before it is there
    // No fault and all `length` bytes there: the first `length` bytes of data are a block of the
    // table. Without a fault and not whole, data is the start of one.
    bool whole = false;
};
[[nodiscard]] Reading examine(QByteArrayView data);

// Frames body (protocol, target, command, arguments): the byte (size + 2) & 0xFF in front, the
// checksum behind. Never fails; a body of 254 bytes or more gets a wrapped length byte.
[[nodiscard]] QByteArray build(const QByteArray &body);
// build() of protocol 1, target 1, the command and its arguments.
[[nodiscard]] QByteArray build(quint8 command, const QByteArray &arguments = {});

// The checksum byte that bytes make: (0 - sum) & 0xFF.
[[nodiscard]] quint8 checksumOf(const QByteArray &bytes);

// True when the block's last byte is the checksum of the bytes before it (false for empty).
[[nodiscard]] bool checksumOk(const QByteArray &block);

// The reader's cut: the first L bytes of data (L = data's first byte), zero-filled where data is
// shorter. Empty for empty data.
[[nodiscard]] QByteArray cut(const QByteArray &data);

// The byte at offset, 0 outside the block.
[[nodiscard]] quint8 byteAt(const QByteArray &block, int offset);
// The signed 16-bit value at offset (high byte first), bytes outside the block read as 0.
[[nodiscard]] qint16 shortAt(const QByteArray &block, int offset);
// The four bytes at offset, first most significant, bytes outside the block read as 0.
[[nodiscard]] quint32 uint32At(const QByteArray &block, int offset);

// The builders of the table's blocks. Numbers are cut to their field's width (edges to their
// low 16 bits, aspect and screen to their low 8 bits).
[[nodiscard]] QByteArray selection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect);
[[nodiscard]] QByteArray settings(qint64 screen, quint32 colour);

// The output screen and frame colour of a settings block (the colour's top byte dropped).
struct Settings {
    int screen = 0;
    quint32 colour = 0;
};
[[nodiscard]] Settings readSettings(const QByteArray &block);

// The fields of a selection report block (0x02), bytes outside the block read as 0; the caller
// tests the block's length first.
[[nodiscard]] SelectionReport readSelectionReport(const QByteArray &block);

} // namespace ControlBlock
