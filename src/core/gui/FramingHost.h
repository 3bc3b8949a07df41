#pragma once
// What the framing watch asks of the window system: the frame margins it reports for a window
// now, whether a window manager may frame windows at all, and a repeating clock for the bounded
// waits. QtFramingHost gives the real ones; tests hand in their own and tick it by hand.

#include <QMargins>
#include <functional>

class QWidget;

class FramingHost {
public:
    virtual ~FramingHost() = default;
    // The frame around the window's content (title bar, borders) in desktop points, as the
    // window system reports it at this moment; null while it is unknown or there is none.
    [[nodiscard]] virtual QMargins frameMargins(const QWidget &window) const = 0;
    // False where no window manager can frame a window (offscreen): exposure alone is framing.
    [[nodiscard]] virtual bool windowManagerFrames() const = 0;
    // Calls tick every intervalMs on the event loop until stopPolling(); a second call replaces
    // the first. tick may call stopPolling().
    virtual void startPolling(int intervalMs, std::function<void()> tick) = 0;
    virtual void stopPolling() = 0;
};
