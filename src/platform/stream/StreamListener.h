#pragma once
// Listens on one address and hands every accepted connection over as a Stream::Connection (see
// StreamConnection.h), so that its two directions end apart.

#include "platform/stream/StreamConnection.h"

#include <QTcpServer>
#include <functional>
#include <memory>

namespace Stream {

class Listener : public QTcpServer {
    Q_OBJECT
public:
    // take receives every accepted connection and owns it from then on.
    explicit Listener(std::function<void(std::unique_ptr<Connection>)> take, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::function<void(std::unique_ptr<Connection>)> mTake;
};

} // namespace Stream
