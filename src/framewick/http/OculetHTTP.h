#pragma once
// The control page "/oculet": a browser or any HTTP client sets the selection's crop edges with
// the variables top, bottom, left and right; the page stores them, answers with the four edges
// and, when any was given, sends the selection to Glintar Control.

#include "framewick/http/HTTPRequestHandler.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>

namespace fw {

class OculetPageHost;

class OculetHTTP : public HTTPRequestHandler {
public:
    // The host is not owned and must outlive the page.
    explicit OculetHTTP(OculetPageHost &host) : mHost(host) {}
    void HandleRequest(HTTPRequestContext &context) override;

    // The number at the start of the text ("250.9", "-3.7", "1e3"; blanks first allowed),
    // truncated toward zero and held to ±(2^63 - 1); 0 when the text does not start
    // with a number ("nan" and "inf" included).
    [[nodiscard]] static qint64 Val(const QByteArray &text);

private:
    OculetPageHost &mHost;
    // The last page answered and the edges (top, bottom, left, right) it shows.
    QByteArray mPage;
    std::array<qint64, 4> mPageEdges{};
};

} // namespace fw
