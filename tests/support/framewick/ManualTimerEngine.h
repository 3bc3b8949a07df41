#pragma once
// A timer clock that moves only when the test advances it.

#include "framewick/TimerEngine.h"

#include <QtGlobal>

namespace FramewickTest {

class ManualTimerEngine : public fw::TimerEngine {
public:
    void start(int milliseconds, std::function<void()> fire) override
    {
        mDue = mNow + milliseconds;
        mFire = std::move(fire);
        mArmed = true;
    }
    void stop() override { mArmed = false; }

    // Moves the clock on; a due timer fires once on the way.
    void advance(qint64 milliseconds)
    {
        mNow += milliseconds;
        if (mArmed && mNow >= mDue) {
            mArmed = false;
            auto fire = mFire;
            fire();
        }
    }
    bool armed() const { return mArmed; }

private:
    qint64 mNow = 0;
    qint64 mDue = 0;
    bool mArmed = false;
    std::function<void()> mFire;
};

} // namespace FramewickTest
