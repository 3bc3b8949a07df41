#include "device/GLCUSBCommTimer.h"

GLCUSBCommTimer::GLCUSBCommTimer(int period, std::function<void()> onTick, QObject *parent)
    : QObject(parent), action(std::move(onTick))
{
    // Coarse timers may fire up to 5 % late and merge with others; the 2 ms pacing of the units
    // needs the precise kind.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(period);
    connect(&timer, &QTimer::timeout, this, &GLCUSBCommTimer::Event_Action);
    timer.start();
}

void GLCUSBCommTimer::Event_Action()
{
    if (action)
        action();
}
