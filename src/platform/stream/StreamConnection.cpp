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
    QByteArray bytes(static_cast<qsizetype>(max), Qt::Uninitialized);
    ssize_t got = 0;
    do {
        got = ::recv(mDescriptor, bytes.data(), static_cast<size_t>(bytes.size()), 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        bytes.truncate(static_cast<qsizetype>(got));
        return bytes;
    }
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

void Connection::sendQueued()
{
    qint64 taken = 0;
    while (isOpen() && bytesToWrite() > 0) {
        const ssize_t sent = ::send(mDescriptor, mOut.constData() + mOutSent,
                                    static_cast<size_t>(bytesToWrite()), MSG_NOSIGNAL);
        if (sent > 0) {
            mOutSent += static_cast<qsizetype>(sent);
            taken += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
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

void Connection::close()
{
    if (mDescriptor < 0)
        return;
    // The notifiers go before their descriptor does.
    delete mReadable;
    mReadable = nullptr;
    delete mWritable;
    mWritable = nullptr;
    ::close(mDescriptor);
    mDescriptor = -1;
    mOut.clear();
    mOutSent = 0;
}

} // namespace Stream
