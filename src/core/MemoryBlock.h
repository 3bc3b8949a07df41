#pragma once
// A sized byte buffer with checked access: the unit of every message the programs build, send
// and parse. Reading or writing outside the buffer throws MemoryBlock::OutOfBounds (an
// std::out_of_range), so a short or malformed message can never read past its end.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <stdexcept>

class MemoryBlock {
public:
    // The error for any access outside the buffer, and for a negative size or length.
    class OutOfBounds : public std::out_of_range {
    public:
        using std::out_of_range::out_of_range;
    };

    MemoryBlock() = default;
    // size bytes of 0x00; throws OutOfBounds for a negative size.
    explicit MemoryBlock(qsizetype size);
    MemoryBlock(std::initializer_list<quint8> bytes);
    // A copy of the bytes (for example one HID report as read).
    explicit MemoryBlock(const QByteArray &bytes);

    qsizetype size() const { return mBytes.size(); }
    bool isEmpty() const { return mBytes.isEmpty(); }

    // The byte at index; throws OutOfBounds when index is not in [0, size).
    quint8 byteAt(qsizetype index) const;
    void setByteAt(qsizetype index, quint8 value);

    // length bytes from offset, each byte becoming the character of the same code (the device
    // link's text rule). Throws OutOfBounds when the range does not lie inside the buffer.
    QString stringValue(qsizetype offset, qsizetype length) const;

    // The buffer followed by other, as a new buffer.
    MemoryBlock operator+(const MemoryBlock &other) const;
    MemoryBlock &operator+=(const MemoryBlock &other);

    // The raw bytes, for writing to a HID report or a socket.
    const QByteArray &bytes() const { return mBytes; }

    friend bool operator==(const MemoryBlock &a, const MemoryBlock &b) { return a.mBytes == b.mBytes; }

private:
    void check(qsizetype offset, qsizetype length) const;

    QByteArray mBytes;
};
