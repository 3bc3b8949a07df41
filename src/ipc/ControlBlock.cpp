/*
 * Builds control blocks from numbers and tests and reads the ones received. The builders cut each
 * value to its field and pass through build(), which adds the length and checksum that examine()
 * tests. The field readers yield zeros for missing bytes and report no fault, so a block is
 * examined before its fields are trusted. The functions share no state.
 */
#include "ipc/ControlBlock.h"

#include "core/MemoryBlockOperations.h"

namespace ControlBlock {
namespace {
// Keeps the low 16 bits in two's complement: -2 goes out as FF FE, and 70000 goes out as 11 70,
// which reads back as 4464.
void appendShort(QByteArray &out, qint64 value)
{
    const auto v = static_cast<quint16>(value & 0xFFFF);
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
}
} // namespace

// These lengths must agree with the builders: a selection has 3 header bytes and 9 of arguments,
// plus length and checksum, 14 in all.
int lengthOf(quint8 command)
{
    switch (command) {
    case kSelection:
        return 14;
    case kSelectionReport:
        return 20;
    case kRegisterSet:
    case kRegisterRecall:
        return 6;
    case kSettings:
        return 10;
    case kSelectionRequest:
    case kFullScreen:
    case kQuit:
    case kRequestNow:
    case kBusy:
    case kUnnamed:
    case kShowPreferences:
        return 5;
    default:
        return 0;
    }
}

quint8 checksumOf(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char c : bytes)
        sum += static_cast<quint8>(c);
    // For a quit, 05 01 01 F0 adds up to 247, so the checksum is 9 and the whole block sums to
    // 256.
    return static_cast<quint8>((0u - (sum & 0xFFu)) & 0xFFu);
}

QByteArray build(const QByteArray &body)
{
    QByteArray block;
    block.reserve(body.size() + 2);
    block.append(static_cast<char>((body.size() + 2) & 0xFF));
    block.append(body);
    // The length byte is part of the sum, so it has to be in the block already.
    block.append(static_cast<char>(checksumOf(block)));
    return block;
}

QByteArray build(quint8 command, const QByteArray &arguments)
{
    QByteArray body;
    body.append(static_cast<char>(kProtocol));
    body.append(static_cast<char>(kTarget));
    body.append(static_cast<char>(command));
    body.append(arguments);
    return build(body);
}

Reading examine(QByteArrayView data)
{
    Reading r;
    if (data.isEmpty())
        return r;
    const auto at = [&data](qsizetype offset) { return static_cast<quint8>(data.at(offset)); };
    r.length = at(kLengthAt);
    if (r.length < kMinLength || r.length > kMaxLength) {
        r.fault = Fault::BadLength;
        return r;
    }
    // Each byte is tested as soon as it is there: 05 02 is a fault after two bytes.
    if ((data.size() > 1 && at(1) != kProtocol) || (data.size() > 2 && at(2) != kTarget)) {
        r.fault = Fault::UnknownCommand;
        return r;
    }
    if (data.size() <= kCommandAt)
        return r;
    r.command = at(kCommandAt);
    const int expected = lengthOf(r.command);
    // An unknown command gives 0, which no length byte that passed the bounds above can equal, so
    // it always ends here.
    if (expected != r.length) {
        r.fault = expected == 0 ? Fault::UnknownCommand : Fault::WrongLength;
        return r;
    }
    // No fault and not whole tells the caller to wait for the rest.
    if (data.size() < r.length)
        return r;
    unsigned sum = 0;
    for (qsizetype i = 0; i < r.length; ++i)
        sum += at(i);
    if ((sum & 0xFFu) != 0)
        r.fault = Fault::BadChecksum;
    else
        r.whole = true;
    return r;
}

bool checksumOk(const QByteArray &block)
{
    if (block.isEmpty())
        return false;
    // The length byte is not compared with the size; a lone 00 passes, since the sum of no bytes
    // is 0.
    return checksumOf(block.first(block.size() - 1)) == static_cast<quint8>(block.back());
}

QByteArray cut(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    const int length = static_cast<quint8>(data.at(0));
    QByteArray frame = data.left(length);
    // A first byte of 5 with three bytes there gives those three and two zeros; a first byte of 0
    // gives an empty frame.
    if (frame.size() < length)
        frame.append(QByteArray(length - frame.size(), '\0'));
    return frame;
}

quint8 byteAt(const QByteArray &block, int offset)
{
    return offset >= 0 && offset < block.size() ? static_cast<quint8>(block.at(offset)) : 0;
}

qint16 shortAt(const QByteArray &block, int offset)
{
    // The final cast restores the sign: FF FE reads as -2.
    return static_cast<qint16>(static_cast<quint16>(byteAt(block, offset) << 8) | byteAt(block, offset + 1));
}

quint32 uint32At(const QByteArray &block, int offset)
{
    // Each byte is widened before its shift; as a plain int, a first byte of 80 or above would
    // reach the sign bit.
    return (quint32{byteAt(block, offset)} << 24) | (quint32{byteAt(block, offset + 1)} << 16) |
           (quint32{byteAt(block, offset + 2)} << 8) | quint32{byteAt(block, offset + 3)};
}

QByteArray selection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect)
{
    QByteArray args;
    // The order fixes the offsets: left, right, top and bottom land at 4, 6, 8 and 10.
    appendShort(args, left);
    appendShort(args, right);
    appendShort(args, top);
    appendShort(args, bottom);
    args.append(static_cast<char>(aspect & 0xFF));
    return build(kSelection, args);
}

QByteArray settings(qint64 screen, quint32 colour)
{
    QByteArray args;
    args.append(static_cast<char>(screen & 0xFF));
    // 0x00RRGGBB, high byte first; the top byte goes out as 0.
    args.append(MemoryBlockOperations::GetUInt32AsMemoryBlock(colour & 0x00FFFFFFu).bytes());
    return build(kSettings, args);
}

Settings readSettings(const QByteArray &block)
{
    // Padding to 9 bytes keeps the four-byte read at offset 5 inside the block; a longer block is
    // left as it is.
    const MemoryBlock padded(block.leftJustified(kColourAt + 4, '\0'));
    return {byteAt(block, kScreenAt),
            MemoryBlockOperations::GetUInt32FromMB(kColourAt, padded) & 0x00FFFFFFu};
}

SelectionReport readSelectionReport(const QByteArray &block)
{
    SelectionReport r;
    r.cropLeft = shortAt(block, kLeftAt);
    r.cropRight = shortAt(block, kRightAt);
    r.cropTop = shortAt(block, kTopAt);
    r.cropBottom = shortAt(block, kBottomAt);
    // Single bytes are unsigned, unlike the edges: FF is 255 here, while FF F6 as an edge is -10.
    r.aspect = byteAt(block, kAspectAt);
    r.screenWidth = shortAt(block, kVideoWidthAt);
    r.screenHeight = shortAt(block, kVideoHeightAt);
    r.register0 = byteAt(block, kRegister0At);
    r.register1 = byteAt(block, kRegister1At);
    return r;
}

} // namespace ControlBlock
