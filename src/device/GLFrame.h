#pragma once
// Frame building and reading, as pure functions so that tests and fuzz targets can link them
// alone. The layout of the frame and of every message is in GLProtocol.h.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace GLFrame {

// Raised by a field reader asked for a byte outside the packet. The receive path catches it,
// logs the packet and drops it; a device frame never ends the program.
class MalformedFrame : public std::runtime_error {
public:
    explicit MalformedFrame(int at) : std::runtime_error("read past the end of a device frame"), position(at)
    {
    }
    int position;
};

// The rule every frame and control block follows: (256 - sum of the bytes) mod 256.
[[nodiscard]] quint8 checksumOf(const QByteArray &bytes);

// The checksum of a received frame, taken over bytes 0..L-2 where L is the frame's own length
// byte. L of 0 or 1 sums nothing and gives 0. Never reads past the packet.
[[nodiscard]] quint8 CalculateChecksum(const QByteArray &packet);

// Frames a queued message (type byte + payload): [(size + 2) mod 256][message][checksum].
[[nodiscard]] QByteArray buildFrame(const QByteArray &message);

// The HID report for a frame: [0x00 report id][frame][0x00 ...], exactly reportLength bytes.
// Returns an empty buffer when the frame does not fit (frame size + 1 > reportLength).
[[nodiscard]] QByteArray buildReport(const QByteArray &frame, int reportLength);

// Field readers. Each takes the position of its field and returns the position of the next one,
// so a layout is read by chaining calls from position 2.
// GetByte / GetShort throw MalformedFrame for a field that lies outside the packet.
int GetByte(int position, const QByteArray &packet, quint8 &value);
// 16-bit two's complement, high byte first.
int GetShort(int position, const QByteArray &packet, qint16 &value);
// A text ended by 0x00, one character per byte (Latin-1). Returns the position after the 0x00, or
// 0 when the packet ends first; the text then keeps the characters read so far.
int GetString(int position, const QByteArray &packet, QString &value);
// A text field of a received frame, as the reply parser reads it: like GetString, but the 0x00
// must lie inside the frame's payload (before the checksum byte at L-1, L from byte 0). A text
// that runs into the checksum or the report's fill throws MalformedFrame, so a reply with a
// missing terminator is dropped rather than stored with the next field read from byte 0.
int GetFrameText(int position, const QByteArray &packet, QString &value);

// Two upper-case hex digits per byte, no separators (the form every "Bad Packet: " line uses).
[[nodiscard]] QString hexString(const QByteArray &bytes);

// Outcome of the length and checksum test of a received report.
enum class Check {
    Ok,
    BogusLength, // L = 0 or L > 64
    Short,       // fewer bytes arrived than L says
    BadChecksum,
};
struct Verdict {
    Check check = Check::Ok;
    int length = 0;      // L, byte 0 (0 for an empty report)
    quint8 received = 0; // byte L-1, when it exists
    quint8 computed = 0; // CalculateChecksum of the packet
};
// Tests the length byte, that the report holds all L bytes, and the checksum.
[[nodiscard]] Verdict verify(const QByteArray &packet);

} // namespace GLFrame
