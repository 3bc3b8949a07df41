#pragma once
// Listens on one address and hands every accepted connection over as a Stream::Connection (see
// StreamConnection.h), so that its two directions end apart. Its owner may stop the taking of
// new connections for a while: the system then holds them in its own queue, connected, until
// taking resumes.
//
// The listening socket is its own (made, bound and listened on here, with one notifier on it),
// so nothing else takes connections from its queue or watches its descriptor.

#include "platform/stream/StreamConnection.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace Stream {

class Listener : public QObject {
    Q_OBJECT
public:
    // take receives every accepted connection and owns it from then on; it may call
    // setAccepting(false), and no further connection is taken in the same turn.
    explicit Listener(std::function<void(std::unique_ptr<Connection>)> take, QObject *parent = nullptr);
    ~Listener() override;
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // Starts listening on the address (IPv4 or IPv6) and port (0: the system picks one); the
    // address may be taken again at once after an earlier listener on it has gone. False, with
    // errorString() saying why, when the address cannot be taken or the listener already
    // listens.
    [[nodiscard]] bool listen(const QHostAddress &address, quint16 port);
    // The port listened on; 0 before listen() has succeeded.
    [[nodiscard]] quint16 serverPort() const { return mPort; }
    [[nodiscard]] QString errorString() const { return mError; }
    // Whether connections waiting in the system's queue are taken (on from the start).
    void setAccepting(bool on);
    [[nodiscard]] bool accepting() const { return mAccepting; }

    // The length of the system's queue of connections not yet taken.
    static constexpr int kBacklog = 50;

private:
    void acceptWaiting();
    [[nodiscard]] bool fail(const char *step);

    int mDescriptor = -1;
    quint16 mPort = 0;
    QString mError;
    QSocketNotifier *mIncoming = nullptr;
    std::function<void(std::unique_ptr<Connection>)> mTake;
    bool mAccepting = true;
    bool mOutOfDescriptors = false;
};

} // namespace Stream
