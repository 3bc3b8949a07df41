#pragma once
// A FramingHost for tests: frame margins and the presence of a window manager are set by hand,
// and the poll clock runs on a ManualTimerSource, so nothing waits in real time.

#include "core/gui/FramingHost.h"
#include "support/ManualTimerSource.h"

#include <memory>

class ManualFramingHost final : public FramingHost {
public:
    explicit ManualFramingHost(bool windowManager = true) : mWindowManager(windowManager)
    {
        mTimer = mClock.createTimer();
    }

    [[nodiscard]] QMargins frameMargins(const QWidget &) const override { return margins; }
    [[nodiscard]] bool windowManagerFrames() const override { return mWindowManager; }
    void startPolling(int intervalMs, std::function<void()> tick) override
    {
        mTimer->onTimeout = std::move(tick);
        mTimer->start(intervalMs, false);
    }
    void stopPolling() override { mTimer->stop(); }

    // Moves the poll clock forward, firing every tick due on the way.
    void advance(qint64 ms) { mClock.advance(ms); }
    [[nodiscard]] bool polling() const { return mTimer->isActive(); }

    QMargins margins; // what the window system reports now

private:
    Blocks::ManualTimerSource mClock;
    std::unique_ptr<Blocks::BlockTimer> mTimer;
    bool mWindowManager;
};
