#include "platform/stream/StreamListener.h"

namespace Stream {

Listener::Listener(std::function<void(std::unique_ptr<Connection>)> take, QObject *parent)
    : QTcpServer(parent), mTake(std::move(take))
{
}

void Listener::incomingConnection(qintptr descriptor)
{
    mTake(std::make_unique<Connection>(descriptor));
}

} // namespace Stream
