#pragma once
// Building and inspecting the small framed messages both programs exchange: with the units,
// between Glintar Control and Framewick, and for the bootloader tool.
// Wire rules: a 16-bit value is signed (two's complement) and travels high byte first; the
// checksum is one byte that brings the byte sum of the whole message to 0 modulo 256.
// Every function returns a new buffer or text and leaves its argument alone; an access outside
// a buffer throws MemoryBlock::OutOfBounds.

#include "core/MemoryBlock.h"

#include <QString>
#include <QtGlobal>

namespace MemoryBlockOperations {

// Exactly length bytes: the source's bytes from start on, 0x00 where the source ends early.
// Throws MemoryBlock::OutOfBounds for a negative start or length.
MemoryBlock GetMemoryBlockPiece(const MemoryBlock &source, qsizetype start, qsizetype length);

// One byte holding value (a wider integer passed in gives its low 8 bits).
MemoryBlock GetByteAsMemoryBlock(quint8 value);

// The text's UTF-8 bytes followed by one 0x00.
MemoryBlock GetStringAsMemoryBlock(const QString &text);

// Two bytes: high byte, low byte of value's two's complement form.
MemoryBlock GetShortAsMemoryBlock(qint16 value);

// The byte that makes the sum of all bytes of block plus itself 0 modulo 256 (0 for empty).
quint8 CalculateMBChecksum(const MemoryBlock &block);

// Two upper-case hexadecimal digits per byte, in order, no separators ("" for empty).
QString MemoryBlockAsHexString(const MemoryBlock &block);

// value in upper-case hexadecimal, at least two digits (256 gives "100"). A negative value
// gives the hexadecimal text of its 64-bit two's complement form.
QString StringHexByteKOV(qint64 value);

// The signed 16-bit value of the bytes at offset (high) and offset + 1 (low).
// Throws MemoryBlock::OutOfBounds when either byte lies outside the block.
qint16 GetShortFromMB(qsizetype offset, const MemoryBlock &block);

// Four bytes holding a colour given as 0xAARRGGBB (Qt's QRgb): alpha, red, green, blue, in this
// order. Framewick reads the settings frame back with GetUInt32FromMB.
MemoryBlock GetUInt32AsMemoryBlock(quint32 colour);

// The inverse of GetUInt32AsMemoryBlock: four bytes from offset, first byte most significant.
// Throws MemoryBlock::OutOfBounds when the four bytes do not lie inside the block.
quint32 GetUInt32FromMB(qsizetype offset, const MemoryBlock &block);

// The same text as MemoryBlockAsHexString.
QString HexString(const MemoryBlock &block);

} // namespace MemoryBlockOperations
