#pragma once
// The polling timer that drives all device traffic: every period it runs the application's
// polling tick (App.USBCommManager). It runs on the GUI thread, so the tick is serialised with
// the GUI handlers that touch the same units and queues. It starts at once and is never stopped.

#include <QObject>
#include <QTimer>
#include <functional>

class GLCUSBCommTimer : public QObject {
    Q_OBJECT

public:
    // period: milliseconds (the application passes 2). action: the polling tick.
    GLCUSBCommTimer(int period, std::function<void()> action, QObject *parent = nullptr);

    // The period in milliseconds (discovery runs about every 1000 / period ticks).
    [[nodiscard]] int period() const { return mTimer.interval(); }
    [[nodiscard]] Qt::TimerType timerType() const { return mTimer.timerType(); }
    [[nodiscard]] bool isActive() const { return mTimer.isActive(); }

    // One tick: calls the action and nothing else.
    void Event_Action();

private:
    QTimer mTimer;
    std::function<void()> mAction;
};
