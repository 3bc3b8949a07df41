#pragma once
// What the update code uses of an HTTP socket: it never connects, it only carries the system's
// proxy from where it is read to the transfer that uses it.

#include <QString>

struct HTTPSocket {
    QString HTTPProxyAddress;
    int HTTPProxyPort = 0;
    // Credentials the proxy setting carried; handed to the transfer apart from the address.
    QString proxyUserName;
    QString proxyPassword;

    // Forgets the proxy (the socket never opened a connection, so there is nothing else to end).
    void Close() { *this = HTTPSocket(); }

    // The transfer's proxy option: "address" or "address:port" when the port is above 0; empty
    // when no proxy is set.
    [[nodiscard]] QString proxyOption() const
    {
        if (HTTPProxyAddress.isEmpty())
            return {};
        return HTTPProxyPort < 1 ? HTTPProxyAddress
                                 : HTTPProxyAddress + u':' + QString::number(HTTPProxyPort);
    }
};
