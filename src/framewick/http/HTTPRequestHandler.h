#pragma once

namespace fw {

// What a request handler of the HTTP control server implements: it reads the request from the
// context and writes its answer (status, headers, body) into it. It may throw: the router then
// answers with its 500 page.

class HTTPRequestContext;

class HTTPRequestHandler {
public:
    virtual ~HTTPRequestHandler() = default;
    virtual void HandleRequest(HTTPRequestContext &context) = 0;
};

} // namespace fw
