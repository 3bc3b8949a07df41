#pragma once
// A horizontal slider that groups the user's changes into entries and reports each change
// (ValueChanged) and the end of each entry (ChangeFinished) with the value the entry started
// from and where it came from. An entry is a drag (ends when the button is found released),
// a burst of arrow keys or wheel steps (ends after EntryTimeOut ms without a further step), or
// one SetByUser value. Set moves the slider for the program and reports nothing.

#include "widgets/blocks/DelegatedTimer.h"

#include <QSlider>
#include <functional>
#include <memory>

class UltimateSlider : public QSlider {
    Q_OBJECT
public:
    // Where an entry comes from; the numbers travel in the events.
    enum SourceCode : int {
        kSourceNone = 0,
        kSourceMouse = 1,
        kSourceSetByUser = 2,
        kSourceWheel = 3,
        kSourceKeyboard = 4
    };

    explicit UltimateSlider(QWidget *parent = nullptr,
                            const Blocks::BlockEnvironment &blocks = Blocks::BlockEnvironment::system());
    ~UltimateSlider() override;

    // The program's own assignment: raises only UpdateDisplayedValue; Source becomes 0.
    void Set(int value);
    // A value the user entered elsewhere, in display units: converted through
    // UserValueTransform, truncated, clamped (with a beep) and reported as a whole entry.
    void SetByUser(double value);

    [[nodiscard]] double DisplayValue() const;
    [[nodiscard]] double DisplayValueInitial() const;
    [[nodiscard]] bool HasFocus() const { return hasFocus(); }

    // Undo a drag released outside the drag area. Set before use.
    bool AllowAbort = false;
    // Quiet time in ms that ends a keyboard or wheel entry; 0 or less hands keys and wheel
    // back to the plain slider.
    int EntryTimeOut = 600;

    [[nodiscard]] DelegatedTimer *EntryTimer() const { return mEntryTimer.get(); }
    [[nodiscard]] int Source() const { return mSource; }
    [[nodiscard]] int ValueInitial() const { return mValueInitial; }
    [[nodiscard]] bool Changed() const { return mChanged; }
    [[nodiscard]] bool Updating() const { return mUpdating; }

    // Handlers of the user of the class. MouseDown/MouseWheel returning true take the event
    // (rules below); UserValueTransform converts a value in place: direction 1 value to
    // display, 0 display to value.
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    std::function<void(double &value, int direction)> UserValueTransform;

    // The slider's own change notification and the end of an entry; public so that the
    // events can be replayed in order.
    void Event_ValueChanged();
    void FinalAction(DelegatedTimer &timer);
    [[nodiscard]] bool OutofDragArea() const;
    // Raises Open, takes the value as the starting value and shows it. The embedding widget
    // calls it when it opens.
    void Event_Open();

signals:
    void ValueChanged(int initialValue, int source);
    void ChangeFinished(bool changed, int initialValue, bool releasedOutside, int source);
    void UpdateDisplayedValue(double displayValue);
    void Open();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    [[nodiscard]] bool Event_KeyDown(int key);
    [[nodiscard]] bool Event_MouseDown(int x, int y);
    [[nodiscard]] bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);
    [[nodiscard]] bool entryPending() const;
    [[nodiscard]] int stepSize() const;
    void armEntryTimer(int source, int mode, int period);
    void releaseEntryTimer();
    void assignValue(int value);

    Blocks::BlockEnvironment mBlocks;
    std::unique_ptr<DelegatedTimer> mEntryTimer;
    // A timer released from inside its own tick is kept here until the next arming (or the
    // slider's end), so it is never destroyed while its tick runs.
    std::unique_ptr<DelegatedTimer> mRetiredTimer;
    int mSource = 0;
    int mValueInitial = 0;
    bool mChanged = false;
    bool mUpdating = false;
    // Wheel angle not yet worth a whole step (a fine-grained wheel reports eighths of a degree).
    QPoint mWheelRemainder;
};
