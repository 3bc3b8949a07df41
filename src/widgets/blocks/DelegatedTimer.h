#pragma once
// A timer whose tick calls a callback handed over when it is armed, and which carries one
// free value (its tag) for that callback to read. The entry-timed slider uses one to end a
// keyboard or wheel entry after a quiet time and to poll the mouse button during a drag.

#include "widgets/blocks/BlockEnvironment.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

class DelegatedTimer : public QObject {
    Q_OBJECT
public:
    // The callback: receives the timer that ticked.
    using TimerActionDelegate = std::function<void(DelegatedTimer &)>;

    // Off, no callback, no tag. The tick comes from the timers of `blocks`.
    explicit DelegatedTimer(QObject *parent = nullptr,
                            const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
    ~DelegatedTimer() override;

    // Arms (or re-arms) the timer: callback, mode (0 off, 1 once, 2 repeating), period in ms,
    // tag, in that order. The next tick comes a full period after this call.
    void Constructor(TimerActionDelegate action, int mode, int period, const QVariant &tag);
    // Off, and the callback dropped (which frees what it holds); the tag stays.
    void Shutdown();

    // 0 off, 1 fires once and then turns itself off, 2 fires repeatedly. Setting a mode other
    // than 0 starts a fresh period.
    [[nodiscard]] int Mode() const { return mMode; }
    void setMode(int mode);
    // Milliseconds to the tick. Changing it on a running timer restarts its period.
    [[nodiscard]] int Period() const { return mPeriod; }
    void setPeriod(int period);

    TimerActionDelegate TimerAction;
    QVariant Tag;

    // The tick: calls TimerAction with this timer, or raises Action when there is none.
    void Event_Action();

signals:
    void Action();

private:
    void applyMode();

    std::unique_ptr<Blocks::BlockTimer> mTimer;
    int mMode = 0;
    int mPeriod = 1000;
};
