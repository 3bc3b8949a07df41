#pragma once
// Framewick's control page as a test reads it over loopback: a free port to start Framewick on
// (FRAMEWICK_HTTP_PORT), one page fetched, and the edges list the page shows. Users link
// Qt6::Network.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace GlintarTest {

// A loopback port nobody listens on now; 0 when none could be had.
inline quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The control page's body for target ("/oculet?top=60"), empty when there is no answer.
inline QByteArray controlPage(quint16 port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    for (int i = 0; i < 20 && !answer.endsWith("</html>"); ++i) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

// The four edges as the page lists them.
inline QByteArray controlPageEdges(int top, int bottom, int left, int right)
{
    return QStringLiteral("<li>Top: %1</li><li>Bottom: %2</li><li>Left: %3</li><li>Right: %4</li>")
        .arg(top)
        .arg(bottom)
        .arg(left)
        .arg(right)
        .toLatin1();
}

} // namespace GlintarTest
