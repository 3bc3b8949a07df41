/*
 * Sets the connection limit and the page before listening, so the first client finds both.
 */
#include "framewick/http/HTTP.h"

namespace fw {

HTTP::HTTP(OculetPageHost &host, quint16 port) : server(port), wOculet(host) {}

void HTTP::Init()
{
    server.MaximumSocketsConnected = 10;
    server.AddURL(QStringLiteral("/oculet"), &wOculet);
    (void)server.Listen();
}

} // namespace fw
