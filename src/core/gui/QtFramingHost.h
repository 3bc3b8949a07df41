#pragma once
// FramingHost over Qt: the native window's live frame margins (platform/window/LiveFrame.h), the
// platform's name and a QTimer on the GUI thread.

#include "core/gui/FramingHost.h"

#include <QTimer>

class QtFramingHost final : public FramingHost {
public:
    QtFramingHost();

    [[nodiscard]] QMargins frameMargins(const QWidget &window) const override;
    [[nodiscard]] bool windowManagerFrames() const override;
    void startPolling(int intervalMs, std::function<void()> tick) override;
    void stopPolling() override;

private:
    QTimer mTimer;
    std::function<void()> mTick;
};
