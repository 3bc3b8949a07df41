#pragma once
// Seeded streams for the IPC readers: random bytes, the table's frames each behind a run of
// them, and a stream cut into reads of random sizes, as a socket may deliver it.

#include "ipc/ControlBlock.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

namespace IpcNoise {

inline QByteArray randomBytes(QRandomGenerator &random, qsizetype size)
{
    QList<quint32> words((size + 3) / 4);
    random.fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.constData()), size);
}

// The lengths of reads of 1..maxRead bytes that cut a stream of size bytes.
inline QList<qsizetype> readSizes(QRandomGenerator &random, qsizetype size, int maxRead = 4096)
{
    QList<qsizetype> sizes;
    for (qsizetype at = 0; at < size;) {
        const qsizetype n = qMin<qsizetype>(1 + random.bounded(maxRead), size - at);
        sizes << n;
        at += n;
    }
    return sizes;
}

// Calls read(bytes) for each read of 1..maxRead bytes of stream, in order.
template <class Read>
void inReads(const QByteArray &stream, QRandomGenerator &random, Read read, int maxRead = 4096)
{
    qsizetype at = 0;
    for (const qsizetype n : readSizes(random, stream.size(), maxRead)) {
        read(stream.mid(at, n));
        at += n;
    }
}

// count frames made by make(i), each behind 1..63 random bytes.
template <class Make>
QByteArray framesBehindNoise(QRandomGenerator &random, int count, Make make,
                             QList<QByteArray> *frames = nullptr)
{
    QByteArray stream;
    for (int i = 0; i < count; ++i) {
        stream += randomBytes(random, 1 + random.bounded(63));
        const QByteArray frame = make(i);
        stream += frame;
        if (frames)
            frames->append(frame);
    }
    return stream;
}

} // namespace IpcNoise
