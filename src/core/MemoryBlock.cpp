#include "core/MemoryBlock.h"

#include <string>

MemoryBlock::MemoryBlock(qsizetype size)
{
    if (size < 0)
        throw OutOfBounds("MemoryBlock: negative size " + std::to_string(size));
    mBytes = QByteArray(size, '\0');
}

MemoryBlock::MemoryBlock(std::initializer_list<quint8> bytes)
{
    mBytes.reserve(qsizetype(bytes.size()));
    for (const quint8 b : bytes)
        mBytes.append(char(b));
}

MemoryBlock::MemoryBlock(const QByteArray &bytes) : mBytes(bytes) {}

void MemoryBlock::check(qsizetype offset, qsizetype length) const
{
    if (offset < 0 || length < 0 || offset > mBytes.size() || length > mBytes.size() - offset)
        throw OutOfBounds("MemoryBlock: access of " + std::to_string(length) + " byte(s) at " +
                          std::to_string(offset) + " outside a buffer of " + std::to_string(mBytes.size()));
}

quint8 MemoryBlock::byteAt(qsizetype index) const
{
    check(index, 1);
    return quint8(mBytes.at(index));
}

void MemoryBlock::setByteAt(qsizetype index, quint8 value)
{
    check(index, 1);
    mBytes[index] = char(value);
}

QString MemoryBlock::stringValue(qsizetype offset, qsizetype length) const
{
    check(offset, length);
    return QString::fromLatin1(mBytes.constData() + offset, length);
}

MemoryBlock MemoryBlock::operator+(const MemoryBlock &other) const
{
    MemoryBlock joined(*this);
    joined += other;
    return joined;
}

MemoryBlock &MemoryBlock::operator+=(const MemoryBlock &other)
{
    mBytes.append(other.mBytes);
    return *this;
}
