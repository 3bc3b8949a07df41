#pragma once
// Starts Framewick's HTTP control server with its one page, "/oculet".

#include "framewick/http/HTTPServerSocket.h"
#include "framewick/http/OculetHTTP.h"

#include <memory>

namespace fw {

class OculetPageHost;

class HTTP {
public:
    static constexpr quint16 kPort = 5201;

    // The server on port (127.0.0.1 and ::1 only), ten connections at most, "/oculet"
    // registered. A port that cannot be taken is logged; Framewick runs on without the page.
    HTTP(OculetPageHost &host, quint16 port = kPort);
    void Init();

    HTTPServerSocket server;
    OculetHTTP wOculet;
};

} // namespace fw
