#pragma once
// What the control page needs of Framewick: the selection's crop edges, the output screen's left
// edge on the desktop, and the link that sends the selection to Glintar Control.

#include <QtGlobal>
#include <optional>

class OculetPageHost {
public:
    virtual ~OculetPageHost() = default;
    qint64 cropTop = 0;
    qint64 cropBottom = 0;
    qint64 cropLeft = 0;
    qint64 cropRight = 0;
    // Called as each request starts: a host whose selection lives elsewhere copies it into the
    // four fields here, so edges a request does not name show their current values.
    virtual void loadSelection() {}
    // The left edge, in desktop coordinates, of the output screen; nothing when that screen
    // does not exist.
    [[nodiscard]] virtual std::optional<qint64> outputScreenLeft() const = 0;
    // Sends the selection (the four edges and the current aspect) to Glintar Control.
    virtual void SendSelection() = 0;
};
