#pragma once
// Listens on one address and hands every accepted connection over as a Stream::Connection (see
// StreamConnection.h), so that its two directions end apart. Its owner may stop the taking of
// new connections for a while: the system then holds them in its own queue, connected, until
// taking resumes.

#include "platform/stream/StreamConnection.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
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

    // Starts listening on the address and port (0: the system picks one). False, with
    // errorString() saying why, when the address cannot be taken.
    [[nodiscard]] bool listen(const QHostAddress &address, quint16 port);
    [[nodiscard]] quint16 serverPort() const { return mServer.serverPort(); }
    [[nodiscard]] QString errorString() const { return mServer.errorString(); }
    // Whether connections waiting in the system's queue are taken (on from the start).
    void setAccepting(bool on);
    [[nodiscard]] bool accepting() const { return mAccepting; }

private:
    void acceptWaiting();

    // Binds and listens; its own taking stays off, connections are taken here one at a time.
    QTcpServer mServer;
    QSocketNotifier *mIncoming = nullptr;
    std::function<void(std::unique_ptr<Connection>)> mTake;
    bool mAccepting = true;
    bool mOutOfDescriptors = false;
};

} // namespace Stream
