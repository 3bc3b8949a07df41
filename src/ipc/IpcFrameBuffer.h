#pragma once
// Reassembly of IPC frames from a stream socket. A read may hold several frames, the end of one
// and the start of the next, or garbage; the buffer takes out whole frames in order and keeps a
// partial tail for the next read. Its size stays below one longest frame between reads.
//
// A frame is a control block that holds everything the format fixes (ControlBlock::examine): its
// length byte the length its command has in the table, protocol and target 1, and its checksum.
// The format names no start marker, so after a fault the buffer looks for the next frame byte by
// byte. Everything from the fault up to that frame is one fault, however many reads it spans;
// the frame found and all behind it act as usual.
//
// While it skips, a start that no block of the table can have is part of the fault at once. A
// start whose header (length, protocol, target, command) is a whole header of the table is a
// candidate: it waits for its rest, so a frame split over reads acts as itself and nothing that
// lies inside it acts. Its wait ends when its bytes come (it then acts, or fails and is skipped),
// or once kQuietMs pass without a byte: the held bytes are then read without the candidates, and
// a whole frame behind one (a quit) acts. The owner calls endQuietWait() when quietWaitLeftMs()
// says so.

#include "ipc/ControlBlock.h"

#include <QByteArray>
#include <QList>
#include <functional>

class IpcFrameBuffer {
public:
    using Fault = ControlBlock::Fault;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // How long a candidate waits for its rest once no byte comes.
    static constexpr qint64 kQuietMs = 40;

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

    // clock: none gives the system's steady clock.
    explicit IpcFrameBuffer(Clock clock = {});

    // Appends data and takes out every whole frame it completes, before and after faults alike.
    // A fault that began in an earlier read and still goes on is not reported again.
    [[nodiscard]] Result append(const QByteArray &data);
    // How long a candidate still waits for its rest: -1 when none waits, 0 when its wait is over.
    [[nodiscard]] qint64 quietWaitLeftMs() const;
    // Once the wait is over: the frames behind the candidates that never filled; nothing before.
    [[nodiscard]] Result endQuietWait();
    // The bytes held back for the next read (a frame's start, or what may be one).
    [[nodiscard]] const QByteArray &pending() const { return mBuffer; }
    // Whether a fault's bytes are still being skipped (no frame found since it began).
    [[nodiscard]] bool resynchronising() const { return mResynchronising; }
    void clear()
    {
        mBuffer.clear();
        mResynchronising = false;
        mWaitFrom = -1;
    }

private:
    enum class Candidates { Wait, PassOver };
    [[nodiscard]] Result take(Candidates candidates);

    Clock mClock;
    QByteArray mBuffer;
    bool mResynchronising = false;
    qint64 mWaitFrom = -1; // when the candidate's last byte came; -1 while none waits
};
