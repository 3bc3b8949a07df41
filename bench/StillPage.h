#pragma once
// The control page's host for the benchmarks: every edge 0, an output screen at 0, and a
// selection sent nowhere, so a request costs the page alone.

#include "framewick/http/OculetPageHost.h"

namespace bench {

class StillPage : public fw::OculetPageHost {
public:
    qint64 edge(Edge) const override { return 0; }
    void setEdge(Edge, qint64) override {}
    std::optional<qint64> outputScreenLeft() const override { return 0; }
    void SendSelection() override {}
};

} // namespace bench
