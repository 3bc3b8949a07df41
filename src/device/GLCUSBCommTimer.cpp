#include "device/GLCUSBCommTimer.h"

GLCUSBCommTimer::GLCUSBCommTimer(int period, std::function<void()> onTick, QObject *parent)
    : QObject(parent), mAction(std::move(onTick))
{
    // Coarse timers may fire up to 5 % late and merge with others; the 2 ms pacing of the units
    // needs the precise kind.
    mTimer.setTimerType(Qt::PreciseTimer);
    mTimer.setInterval(period);
    connect(&mTimer, &QTimer::timeout, this, &GLCUSBCommTimer::Event_Action);
    mTimer.start();
}

void GLCUSBCommTimer::Event_Action()
{
    if (mAction)
        mAction();
}
