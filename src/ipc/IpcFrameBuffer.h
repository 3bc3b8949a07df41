#pragma once
// Reassembly of IPC frames from a stream socket. A read may hold several frames, the end of one
// and the start of the next, or garbage; the buffer takes out whole frames in order and keeps a
// partial tail for the next read. Its size stays below one longest frame between reads.
//
// A length byte outside 5..20 or a frame whose checksum fails cannot be resynchronised (a frame
// names no start marker), so either clears everything buffered; the caller logs it.

#include <QByteArray>
#include <QList>

class IpcFrameBuffer {
public:
    enum class Fault { None, BadLength, BadChecksum };

    struct Result {
        QList<QByteArray> frames;  // the whole, checksum-tested frames, in order
        Fault fault = Fault::None; // what ended the scan early; the buffer was then cleared
        int faultLength = 0;       // the length byte of the faulty frame
    };

    // Appends data and takes out every whole frame it completes. After a fault the frames before
    // it are still returned; the bytes from the faulty frame on are dropped.
    [[nodiscard]] Result append(const QByteArray &data);
    // The bytes held back for the next read (a frame's start).
    [[nodiscard]] const QByteArray &pending() const { return mBuffer; }
    void clear() { mBuffer.clear(); }

private:
    QByteArray mBuffer;
};
