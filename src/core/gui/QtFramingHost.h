#pragma once
// FramingHost over Qt: the native window's live frame margins (QWindow::frameMargins(), which
// the X11 plugin rereads after a _NET_FRAME_EXTENTS or geometry change, unlike the widget's
// cached frame strut), the platform's name and a QTimer on the GUI thread.

#include "core/gui/FramingHost.h"

#include <QTimer>

class QtFramingHost final : public FramingHost {
public:
    QtFramingHost();

    [[nodiscard]] QMargins frameMargins(const QWidget &window) const override;
    [[nodiscard]] bool windowManagerFrames() const override;
    void startPolling(int intervalMs, std::function<void()> tick) override;
    void stopPolling() override;

    // The live margins of a top-level widget's native window; null when it has none yet.
    [[nodiscard]] static QMargins liveMargins(const QWidget &window);

private:
    QTimer mTimer;
    std::function<void()> mTick;
};
