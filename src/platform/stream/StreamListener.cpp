/*
 * Listens on one TCP address and hands each accepted connection to mTake as an owned Connection.
 * listen() builds the socket step by step, a failed system call going through fail(), then sets up
 * a notifier that calls acceptWaiting() from the event loop. mAccepting is the owner's wish and
 * mOutOfDescriptors a short pause after an accept error; setAccepting() turns the notifier on only
 * when both allow it.
 */
#include "platform/stream/StreamListener.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Stream {

Listener::Listener(std::function<void(std::unique_ptr<Connection>)> take, QObject *parent)
    : QObject(parent), mTake(std::move(take))
{
}

Listener::~Listener()
{
    // The notifier goes before the listening descriptor does.
    delete mIncoming;
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

// Reports errno, so it must directly follow the failed call. Resetting mDescriptor to -1 lets
// listen() be tried again.
bool Listener::fail(const char *step)
{
    // Read before the close below can change it.
    const int code = errno;
    mError = QString::fromLatin1(step) + QStringLiteral(": ") + qt_error_string(code);
    if (mDescriptor >= 0)
        ::close(mDescriptor);
    mDescriptor = -1;
    return false;
}

bool Listener::listen(const QHostAddress &address, quint16 port)
{
    if (mDescriptor >= 0) {
        mError = QStringLiteral("already listening");
        return false;
    }
    sockaddr_storage where{};
    socklen_t length = 0;
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (v6) {
        auto &in6 = reinterpret_cast<sockaddr_in6 &>(where);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, bytes.c, sizeof in6.sin6_addr);
        length = sizeof in6;
    } else if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto &in4 = reinterpret_cast<sockaddr_in &>(where);
        in4.sin_family = AF_INET;
        in4.sin_port = htons(port);
        // toIPv4Address() returns host byte order and needs htonl(), while the IPv6 bytes above
        // are already in network order.
        in4.sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof in4;
    } else {
        mError = QStringLiteral("not an IPv4 or IPv6 address");
        return false;
    }
    mDescriptor = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mDescriptor < 0)
        return fail("socket");
    const int on = 1;
    // A port whose earlier connections are still winding down can be listened on again at once.
    if (::setsockopt(mDescriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail("setsockopt");
    // Without this a socket on the IPv6 wildcard address could take IPv4 connections too, and
    // clash with an IPv4 listener on the same port.
    if (v6 && ::setsockopt(mDescriptor, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0)
        return fail("setsockopt");
    if (::bind(mDescriptor, reinterpret_cast<const sockaddr *>(&where), length) != 0)
        return fail("bind");
    if (::listen(mDescriptor, kBacklog) != 0)
        return fail("listen");
    // With port 0 the system picks a free port, so the real one is read back from the socket.
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(mDescriptor, reinterpret_cast<sockaddr *>(&bound), &boundLength) != 0)
        return fail("getsockname");
    mPort = ntohs(v6 ? reinterpret_cast<const sockaddr_in6 &>(bound).sin6_port
                     : reinterpret_cast<const sockaddr_in &>(bound).sin_port);
    mError.clear();
    mIncoming = new QSocketNotifier(mDescriptor, QSocketNotifier::Read, this);
    connect(mIncoming, &QSocketNotifier::activated, this, &Listener::acceptWaiting);
    // A new notifier starts enabled, so a setAccepting(false) made before listen() takes effect
    // here.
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
    // Both are read again each round because mTake may turn accepting off, which leaves the
    // remaining connections in the system's queue.
    while (mAccepting && mIncoming) {
        const int descriptor = ::accept4(mDescriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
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
            // Bound to this, the timer does not fire once the listener is gone. The pause outranks
            // setAccepting(true) until the flag clears; the current mAccepting then decides, so a
            // stop asked for meanwhile holds.
            QTimer::singleShot(100, this, [this] {
                mOutOfDescriptors = false;
                setAccepting(mAccepting);
            });
            return;
        }
    }
}

} // namespace Stream
