/*
 * Turns numbers and text into byte buffers and back, and derives a buffer's checksum and hex text.
 * Multi-byte values are put together with shifts, so the result does not depend on the machine's
 * byte order. The number readers check the whole range before they fetch the first byte, and
 * nothing is kept between calls.
 */
#include "core/MemoryBlockOperations.h"

#include <string>

namespace MemoryBlockOperations {

MemoryBlock GetMemoryBlockPiece(const MemoryBlock &source, qsizetype start, qsizetype length)
{
    if (start < 0 || length < 0)
        throw MemoryBlock::OutOfBounds("GetMemoryBlockPiece: negative start " + std::to_string(start) +
                                       " or length " + std::to_string(length));
    MemoryBlock piece(length);
    // Stops at the source's end: with 3 source bytes, start 2 and length 4 copy one byte and leave
    // the other three as constructed.
    for (qsizetype i = 0; i < length && start + i < source.size(); ++i)
        piece.setByteAt(i, source.byteAt(start + i));
    return piece;
}

MemoryBlock GetByteAsMemoryBlock(quint8 value)
{
    return MemoryBlock{value};
}

MemoryBlock GetStringAsMemoryBlock(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // QByteArray does not count its own terminator in its size, so the 0x00 must be appended to
    // become data.
    bytes.append('\0');
    return MemoryBlock(bytes);
}

MemoryBlock GetShortAsMemoryBlock(qint16 value)
{
    // Unsigned first, so the shift works on the bit pattern: -2 becomes 0xFFFE and gives FF FE.
    const auto v = quint16(value);
    return MemoryBlock{quint8(v >> 8), quint8(v & 0xFF)};
}

quint8 CalculateMBChecksum(const MemoryBlock &block)
{
    unsigned sum = 0;
    for (const char b : block.bytes())
        sum += quint8(b);
    // The outer modulo turns 256 into 0 when the sum is already a multiple of 256; FF 02 sums to
    // 257 and gives 255.
    return quint8((256 - (sum % 256)) % 256);
}

QString StringHexByteKOV(qint64 value)
{
    QString text = QString::number(quint64(value), 16).toUpper();
    if (text.size() < 2)
        text.prepend(u'0');
    return text;
}

QString MemoryBlockAsHexString(const MemoryBlock &block)
{
    QString text;
    text.reserve(block.size() * 2);
    // Without the cast, a byte from 0x80 up could be a negative char and print as sixteen digits.
    for (const char b : block.bytes())
        text += StringHexByteKOV(quint8(b));
    return text;
}

qint16 GetShortFromMB(qsizetype offset, const MemoryBlock &block)
{
    // Comparing with size - 2 avoids offset + 2, which could overflow.
    if (offset < 0 || offset > block.size() - 2)
        throw MemoryBlock::OutOfBounds("GetShortFromMB: offset " + std::to_string(offset) +
                                       " outside a buffer of " + std::to_string(block.size()));
    return qint16(quint16(block.byteAt(offset) << 8 | block.byteAt(offset + 1)));
}

MemoryBlock GetUInt32AsMemoryBlock(quint32 colour)
{
    return MemoryBlock{quint8(colour >> 24), quint8(colour >> 16), quint8(colour >> 8), quint8(colour)};
}

quint32 GetUInt32FromMB(qsizetype offset, const MemoryBlock &block)
{
    if (offset < 0 || offset > block.size() - 4)
        throw MemoryBlock::OutOfBounds("GetUInt32FromMB: offset " + std::to_string(offset) +
                                       " outside a buffer of " + std::to_string(block.size()));
    quint32 value = 0;
    // Earlier bytes move up eight bits per round: 01 02 03 04 grows from 0x01 through 0x0102 and
    // 0x010203 to 0x01020304.
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | block.byteAt(offset + i);
    return value;
}

QString HexString(const MemoryBlock &block)
{
    return MemoryBlockAsHexString(block);
}

} // namespace MemoryBlockOperations
