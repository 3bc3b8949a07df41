#include "platform/stream/StreamConnection.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Stream {

Connection::Connection(qintptr descriptor, QObject *parent)
    : QObject(parent), mDescriptor(static_cast<int>(descriptor))
{
    const int flags = ::fcntl(mDescriptor, F_GETFL);
    if (flags < 0 || ::fcntl(mDescriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        // A descriptor that would block cannot be served from the event loop.
        close();
        return;
    }
    mReadable = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    mWritable = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    mWritable->setEnabled(false);
    connect(mReadable, &QSocketNotifier::activated, this, &Connection::readyRead);
    connect(mWritable, &QSocketNotifier::activated, this, &Connection::sendQueued);
}

Connection::~Connection()
{
    close();
}

QByteArray Connection::read(qint64 max)
{
    if (!isOpen() || mInputEnded || max <= 0)
        return {};
    // One buffer for every connection of the thread: a read that finds nothing allocates
    // nothing, and what is returned is the size of what came, not of max.
    thread_local QByteArray scratch;
    if (scratch.size() < max)
        scratch.resize(static_cast<qsizetype>(max));
    ssize_t got = 0;
    do {
        got = ::recv(mDescriptor, scratch.data(), static_cast<size_t>(max), 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        return QByteArray(scratch.constData(), static_cast<qsizetype>(got));
    if (got == 0) {
        // The peer's end of input: the notifier would go on reporting it.
        mInputEnded = true;
        if (mReadable)
            mReadable->setEnabled(false);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        close();
    }
    return {};
}

void Connection::setReadNotification(bool on)
{
    if (mReadable)
        mReadable->setEnabled(on && isOpen() && !mInputEnded);
}

void Connection::write(const QByteArray &bytes)
{
    if (!isOpen() || mFinishWriting || bytes.isEmpty())
        return;
    mOut += bytes;
    // Sent from the event loop, never inside the caller's own call.
    mWritable->setEnabled(true);
}

void Connection::finishWriting()
{
    if (!isOpen() || mFinishWriting)
        return;
    mFinishWriting = true;
    if (bytesToWrite() == 0) {
        ::shutdown(mDescriptor, SHUT_WR);
        mWriteShut = true;
    }
}

Connection::Sent Connection::sendSome(qint64 &taken)
{
    while (bytesToWrite() > 0) {
        const ssize_t sent = ::send(mDescriptor, mOut.constData() + mOutSent,
                                    static_cast<size_t>(bytesToWrite()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            mOutSent += static_cast<qsizetype>(sent);
            taken += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Sent::Waiting;
        return Sent::Failed;
    }
    return Sent::Drained;
}

void Connection::sendQueued()
{
    if (!isOpen())
        return;
    qint64 taken = 0;
    if (sendSome(taken) == Sent::Failed) {
        fail();
        return;
    }
    if (mOutSent == mOut.size()) {
        mOut.clear();
        mOutSent = 0;
    } else if (mOutSent > mOut.size() / 2) {
        mOut.remove(0, mOutSent);
        mOutSent = 0;
    }
    if (bytesToWrite() == 0) {
        mWritable->setEnabled(false);
        if (mFinishWriting && !mWriteShut) {
            ::shutdown(mDescriptor, SHUT_WR);
            mWriteShut = true;
        }
    }
    if (taken > 0)
        emit bytesWritten(taken);
}

void Connection::fail()
{
    close();
    emit broken();
}

void Connection::closeSendingQueued()
{
    if (!isOpen())
        return;
    // Bounded: a peer that goes on sending this much is not waiting for an answer.
    constexpr qint64 kMostDropped = 256 * 1024;
    char scratch[16 * 1024];
    for (qint64 dropped = 0; !mInputEnded && dropped < kMostDropped;) {
        const ssize_t got = ::recv(mDescriptor, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got > 0)
            dropped += got;
        else if (got == 0)
            mInputEnded = true;
        else if (errno != EINTR)
            break;
    }
    qint64 taken = 0;
    (void)sendSome(taken);
    close();
}

void Connection::close()
{
    if (mDescriptor < 0)
        return;
    // The notifiers are off before their descriptor goes. They are deleted later: close() may
    // run inside one of their own activations (a send that failed), which must not delete it.
    for (QSocketNotifier *notifier : {mReadable, mWritable}) {
        if (!notifier)
            continue;
        notifier->setEnabled(false);
        disconnect(notifier, nullptr, this, nullptr);
        notifier->deleteLater();
    }
    mReadable = nullptr;
    mWritable = nullptr;
    ::close(mDescriptor);
    mDescriptor = -1;
    mOut.clear();
    mOutSent = 0;
}

} // namespace Stream
