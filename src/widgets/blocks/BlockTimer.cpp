/*
 * Runs the blocks' timers on QTimer. The source makes a stopped timer; its owner sets onTimeout
 * and calls start, and each timeout then runs that handler.
 */
#include "widgets/blocks/BlockTimer.h"

#include <QTimer>

namespace Blocks {

namespace {

class QtBlockTimer final : public BlockTimer {
public:
    QtBlockTimer()
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        // The handler is looked up at each tick, so it may be set or replaced after construction.
        // The connection ends with mTimer, a member, so the captured this cannot dangle.
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(int intervalMs, bool singleShot) override
    {
        mTimer.setSingleShot(singleShot);
        // A negative interval counts as 0, which fires as soon as the event loop is free.
        mTimer.start(qMax(0, intervalMs));
    }
    void stop() override { mTimer.stop(); }
    bool isActive() const override { return mTimer.isActive(); }
    int interval() const override { return mTimer.interval(); }
    void setInterval(int intervalMs) override
    {
        // QTimer::setInterval on a running timer restarts it, which is the rule here too.
        mTimer.setInterval(qMax(0, intervalMs));
    }

private:
    QTimer mTimer;
};

} // namespace

std::unique_ptr<BlockTimer> QtTimerSource::createTimer()
{
    return std::make_unique<QtBlockTimer>();
}

} // namespace Blocks
