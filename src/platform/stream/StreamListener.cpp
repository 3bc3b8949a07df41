#include "platform/stream/StreamListener.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>

namespace Stream {

Listener::Listener(std::function<void(std::unique_ptr<Connection>)> take, QObject *parent)
    : QObject(parent), mTake(std::move(take))
{
}

Listener::~Listener()
{
    // The notifier goes before the listening descriptor does.
    delete mIncoming;
}

bool Listener::listen(const QHostAddress &address, quint16 port)
{
    if (!mServer.listen(address, port))
        return false;
    // The server's own taking would take every waiting connection in one go.
    mServer.pauseAccepting();
    mIncoming = new QSocketNotifier(mServer.socketDescriptor(), QSocketNotifier::Read, this);
    connect(mIncoming, &QSocketNotifier::activated, this, &Listener::acceptWaiting);
    mIncoming->setEnabled(mAccepting);
    return true;
}

void Listener::setAccepting(bool on)
{
    mAccepting = on;
    if (mIncoming)
        mIncoming->setEnabled(on && !mOutOfDescriptors);
}

void Listener::acceptWaiting()
{
    while (mAccepting && mIncoming) {
        const int descriptor = ::accept4(static_cast<int>(mServer.socketDescriptor()), nullptr, nullptr,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            mTake(std::make_unique<Connection>(descriptor));
            continue;
        }
        switch (errno) {
        case EAGAIN:
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case EPERM:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            continue; // this one failed before it was taken: the next one
        default:
            // Out of descriptors or memory: the connection stays queued, and asking again at
            // once would only spin.
            mOutOfDescriptors = true;
            mIncoming->setEnabled(false);
            QTimer::singleShot(100, this, [this] {
                mOutOfDescriptors = false;
                setAccepting(mAccepting);
            });
            return;
        }
    }
}

} // namespace Stream
