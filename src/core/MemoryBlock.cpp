#include "core/MemoryBlock.h"

#include <string>

MemoryBlock::MemoryBlock(qsizetype size)
{
    if (size < 0)
        throw OutOfBounds("MemoryBlock: negative size " + std::to_string(size));
    m_bytes = QByteArray(size, '\0');
}

MemoryBlock::MemoryBlock(std::initializer_list<quint8> bytes)
{
    m_bytes.reserve(qsizetype(bytes.size()));
    for (const quint8 b : bytes)
        m_bytes.append(char(b));
}

MemoryBlock::MemoryBlock(const QByteArray &bytes) : m_bytes(bytes) {}

void MemoryBlock::check(qsizetype offset, qsizetype length) const
{
    if (offset < 0 || length < 0 || offset > m_bytes.size() || length > m_bytes.size() - offset)
        throw OutOfBounds("MemoryBlock: access of " + std::to_string(length) + " byte(s) at " +
                          std::to_string(offset) + " outside a buffer of " + std::to_string(m_bytes.size()));
}

quint8 MemoryBlock::byteAt(qsizetype index) const
{
    check(index, 1);
    return quint8(m_bytes.at(index));
}

void MemoryBlock::setByteAt(qsizetype index, quint8 value)
{
    check(index, 1);
    m_bytes[index] = char(value);
}

QString MemoryBlock::stringValue(qsizetype offset, qsizetype length) const
{
    check(offset, length);
    return QString::fromLatin1(m_bytes.constData() + offset, length);
}

MemoryBlock MemoryBlock::operator+(const MemoryBlock &other) const
{
    MemoryBlock joined(*this);
    joined += other;
    return joined;
}

MemoryBlock &MemoryBlock::operator+=(const MemoryBlock &other)
{
    m_bytes.append(other.m_bytes);
    return *this;
}
