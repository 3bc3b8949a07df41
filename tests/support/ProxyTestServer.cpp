/*
 * Stores a request's head in requests before writing the 407, so a client that has read the reply
 * finds its head already recorded.
 */
#include "support/ProxyTestServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <memory>

namespace GlintarTest {

ProxyTestServer::ProxyTestServer(QObject *parent) : QTcpServer(parent) {}

bool ProxyTestServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

void ProxyTestServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Kept across readyRead calls, as a head may arrive in pieces; freed with the connection that
    // holds the lambda.
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
        head->append(socket->readAll());
        if (!head->contains("\r\n\r\n"))
            return;
        requests << *head;
        head->clear();
        socket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"test\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        // Pending reply bytes are still written before the socket closes.
        socket->disconnectFromHost();
    });
}

} // namespace GlintarTest
