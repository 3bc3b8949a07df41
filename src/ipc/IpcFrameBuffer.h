#pragma once
// Reassembly of IPC frames from a stream socket. A read may hold several frames, the end of one
// and the start of the next, or garbage; the buffer takes out whole frames in order and keeps a
// partial tail for the next read. Its size stays below one longest frame between reads.
//
// A frame is a control block that holds everything the format fixes (ControlBlock::examine): its
// length byte the length its command has in the table, protocol and target 1, and its checksum.
// The format names no start marker, so after a fault the buffer looks for the next frame byte by
// byte. Everything from the fault up to that frame is one fault, however many reads it spans;
// the frame found and all behind it act as usual. While it skips, a start of a block that is not
// yet whole waits for its rest only as long as no whole frame stands behind it: the first whole
// frame at a later offset acts at once, and the bytes before it belong to the fault.

#include "ipc/ControlBlock.h"

#include <QByteArray>
#include <QList>

class IpcFrameBuffer {
public:
    using Fault = ControlBlock::Fault;

    // One stretch of bytes skipped before the buffer found a frame again.
    struct Skip {
        Fault fault = Fault::None; // what the stretch began with
        int length = 0;            // the length byte at its start
        quint8 command = 0;        // the command byte at its start, 0 when it was not there
    };

    struct Result {
        QList<QByteArray> frames; // the whole frames, in order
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
