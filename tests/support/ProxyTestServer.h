#pragma once
// An http proxy on 127.0.0.1 that asks for credentials: every request (a CONNECT for https)
// gets 407 with a Basic challenge, and the connection closes. It keeps what it was sent, so a
// test can tell the credentials did reach it.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace GlintarTest {

class ProxyTestServer final : public QTcpServer {
    Q_OBJECT
public:
    explicit ProxyTestServer(QObject *parent = nullptr);
    // Listens on 127.0.0.1, any free port.
    [[nodiscard]] bool start();
    // The request heads received, whole.
    QList<QByteArray> requests;

protected:
    void incomingConnection(qintptr descriptor) override;
};

} // namespace GlintarTest
