#pragma once
// What the control page needs of Framewick: the selection's crop edges, the output screen's left
// edge on the desktop, and the link that sends the selection to Glintar Control.

#include <QtGlobal>
#include <optional>

namespace fw {

class OculetPageHost {
public:
    enum class Edge { Top, Bottom, Left, Right };

    virtual ~OculetPageHost() = default;
    // The crop edge as the selection holds it now.
    [[nodiscard]] virtual qint64 edge(Edge which) const = 0;
    // Stores the crop edge in the selection at once: a request that fails after it keeps what
    // it stored before.
    virtual void setEdge(Edge which, qint64 value) = 0;
    // The left edge, in desktop coordinates, of the output screen; nothing when that screen
    // does not exist.
    [[nodiscard]] virtual std::optional<qint64> outputScreenLeft() const = 0;
    // Sends the selection (the four edges and the current aspect) to Glintar Control.
    virtual void SendSelection() = 0;
};

} // namespace fw
