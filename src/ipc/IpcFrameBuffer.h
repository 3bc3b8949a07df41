#pragma once
// Reassembly of IPC frames from a stream socket. A read may hold several frames, the end of one
// and the start of the next, or garbage; the buffer takes out whole frames in order and keeps a
// partial tail for the next read. Its size stays below one longest frame between reads.
//
// A frame names no start marker, so after a length byte outside 5..20 or a failed checksum the
// buffer looks for the next frame byte by byte: the first offset whose length byte is in bounds
// and whose checksum holds over that many bytes. Everything from the fault up to that frame is
// one fault, however many reads it spans; the frame found and all behind it act as usual. A
// stretch of garbage can make a false frame there only by a checksum that happens to hold.

#include <QByteArray>
#include <QList>

class IpcFrameBuffer {
public:
    enum class Fault { None, BadLength, BadChecksum };

    // One stretch of bytes skipped before the buffer found a frame again.
    struct Skip {
        Fault fault = Fault::None; // what the stretch began with
        int length = 0;            // the length byte at its start
    };

    struct Result {
        QList<QByteArray> frames; // the whole, checksum-tested frames, in order
        QList<Skip> faults;       // each fault that began in this read, in order
    };

    // Appends data and takes out every whole frame it completes, before and after faults alike.
    // A fault that began in an earlier read and still goes on is not reported again.
    [[nodiscard]] Result append(const QByteArray &data);
    // The bytes held back for the next read (a frame's start, or what may be one).
    [[nodiscard]] const QByteArray &pending() const { return mBuffer; }
    // Whether a fault's bytes are still being skipped (no frame found since it began).
    [[nodiscard]] bool resynchronising() const { return mResynchronising; }
    void clear()
    {
        mBuffer.clear();
        mResynchronising = false;
    }

private:
    QByteArray mBuffer;
    bool mResynchronising = false;
};
