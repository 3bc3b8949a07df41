#pragma once
// TimerEngine over a single-shot QTimer on the GUI thread.

#include "framewick/TimerEngine.h"

#include <QTimer>

namespace fw {

class QtTimerEngine : public TimerEngine {
public:
    QtTimerEngine();
    void start(int milliseconds, std::function<void()> fire) override;
    void stop() override;

private:
    QTimer mTimer;
    std::function<void()> mFire;
};

} // namespace fw
