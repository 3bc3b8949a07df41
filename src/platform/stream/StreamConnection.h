#pragma once
// One accepted TCP connection, read and written without blocking on the event loop. Unlike Qt's
// sockets it keeps the two directions apart: the peer's end of input (a half-close) ends reading
// only, and whatever has been queued still goes out. The connection closes when its owner says
// so, or by itself when the system reports it broken.
//
// Nothing is read ahead: the owner takes the bytes it wants, when it wants them, and while it
// does not want any it turns the announcements off (the system holds the bytes, and the peer's
// sending stalls). What is queued for sending is held here until the system takes it.

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace Stream {

class Connection : public QObject {
    Q_OBJECT
public:
    // Takes over the connected descriptor; it is closed with the object (or by close()).
    explicit Connection(qintptr descriptor, QObject *parent = nullptr);
    ~Connection() override;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Takes up to max bytes that the system holds for the connection, without waiting. Empty
    // when there are none yet, at the peer's end of input (inputEnded() then holds) and when the
    // connection broke (isOpen() then false; broken is not emitted for a failure seen here).
    [[nodiscard]] QByteArray read(qint64 max);
    // Whether the peer has ended its sending side and every byte before the end has been read.
    [[nodiscard]] bool inputEnded() const { return mInputEnded; }
    // Whether readyRead is emitted when bytes (or the end of input) arrive.
    void setReadNotification(bool on);

    // Queues bytes for sending; they go out as the system takes them, announced by bytesWritten.
    // Ignored once the connection is closed or its sending side finished.
    void write(const QByteArray &bytes);
    // Bytes queued and not yet taken by the system.
    [[nodiscard]] qint64 bytesToWrite() const { return mOut.size() - mOutSent; }
    // Ends the sending side once everything queued has gone: the peer then reads the end of its
    // input. Reading goes on.
    void finishWriting();
    // Whether the sending side has been ended (after finishWriting, once all had gone).
    [[nodiscard]] bool writingFinished() const { return mWriteShut; }

    // Closes the descriptor at once; what is queued is dropped.
    void close();
    // Closes the connection after handing the system what is queued, as much as it takes now
    // without waiting: a peer that reads gets all of it, and only a peer that has stopped
    // reading (the system holds all it will for it) loses the rest. What the peer sent and
    // nobody read is taken and dropped first, so that the close ends the connection in order
    // rather than resetting it (a reset would throw away what the system still holds to send).
    void closeSendingQueued();
    [[nodiscard]] bool isOpen() const { return mDescriptor >= 0; }

signals:
    // Bytes, or the end of input, can be read (while announcements are on).
    void readyRead();
    // The system took bytes of what was queued.
    void bytesWritten(qint64 bytes);
    // Sending failed (the peer reset the connection or is gone): the connection is closed.
    void broken();

private:
    enum class Sent { Drained, Waiting, Failed };
    // Hands queued bytes to the system until it takes no more; counts them in taken.
    Sent sendSome(qint64 &taken);
    void sendQueued();
    void fail();

    int mDescriptor = -1;
    QSocketNotifier *mReadable = nullptr;
    QSocketNotifier *mWritable = nullptr;
    QByteArray mOut;
    qsizetype mOutSent = 0; // bytes at the front of mOut already taken by the system
    bool mInputEnded = false;
    bool mFinishWriting = false;
    bool mWriteShut = false;
};

} // namespace Stream
