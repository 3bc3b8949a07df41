/*
 * Turns raw input into entries that share mSource, mValueInitial and one timer. A press, arrow key
 * or wheel step sets the source and arms the timer; value changes are reported by
 * Event_ValueChanged, and the tick or a competing input calls FinalAction to close the entry. Set
 * and SetByUser raise mUpdating around their assignment, which silences that report, and emit
 * their own signals instead.
 */
#include "widgets/blocks/UltimateSlider.h"

#include "widgets/blocks/InputState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// Character codes of the arrow keys as the key handler sees them.
constexpr int kKeyLeft = 28;
constexpr int kKeyRight = 29;
constexpr int kKeyUp = 30;
constexpr int kKeyDown = 31;
// The drag is polled every 200 ms for the released button.
constexpr int kDragPollMs = 200;
// The drag area: the slider's rectangle widened by this much above/below and to each side.
constexpr int kDragSlackY = 20;
constexpr int kDragSlackX = 100;
// One wheel step, in eighths of a degree as QWheelEvent::angleDelta reports them.
constexpr int kWheelStep = 120;

int keyCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Down:
        return kKeyDown;
    default:
        return event->text().isEmpty() ? 0 : event->text().at(0).unicode();
    }
}
} // namespace

UltimateSlider::UltimateSlider(QWidget *parent, const Blocks::BlockEnvironment &blocks)
    : QSlider(Qt::Horizontal, parent), mBlocks(blocks)
{
    // Runs inside setValue, before it returns, so source, starting value and mUpdating must be set
    // before a value is assigned.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int) { Event_ValueChanged(); });
}

UltimateSlider::~UltimateSlider() = default;

// The transform works on a local copy, so the slider's own integer is untouched.
double UltimateSlider::DisplayValue() const
{
    double v = value();
    if (UserValueTransform)
        UserValueTransform(v, 1);
    return v;
}

double UltimateSlider::DisplayValueInitial() const
{
    double v = mValueInitial;
    if (UserValueTransform)
        UserValueTransform(v, 1);
    return v;
}

// A drag being polled counts as pending too, which is why callers also look at the tag.
bool UltimateSlider::entryPending() const
{
    return mEntryTimer && mEntryTimer->Mode() != 0;
}

int UltimateSlider::stepSize() const
{
    // Shift is read live for keys and wheel alike: with steps of 1 and 10, holding it moves by 10.
    return mBlocks.input->shiftDown() ? pageStep() : singleStep();
}

void UltimateSlider::armEntryTimer(int source, int mode, int period)
{
    if (!mEntryTimer) {
        mRetiredTimer.reset();
        mEntryTimer = std::make_unique<DelegatedTimer>(nullptr, mBlocks);
    }
    // Re-arming a running timer restarts its period and replaces its tag, so each further step
    // postpones the end of the entry.
    mEntryTimer->Constructor([this](DelegatedTimer &t) { FinalAction(t); }, mode, period, source);
}

void UltimateSlider::releaseEntryTimer()
{
    // Moving a null pointer below would destroy the retired timer, perhaps during its tick.
    if (!mEntryTimer)
        return;
    mEntryTimer->Shutdown();
    mRetiredTimer = std::move(mEntryTimer);
}

void UltimateSlider::assignValue(int v)
{
    setValue(v);
}

// ---- keys -----------------------------------------------------------------------------

void UltimateSlider::keyPressEvent(QKeyEvent *event)
{
    if (Event_KeyDown(keyCode(event))) {
        event->accept();
        return;
    }
    QSlider::keyPressEvent(event);
}

bool UltimateSlider::Event_KeyDown(int key)
{
    // With a button held, keys go to the plain slider. Past this test the button is up, so
    // FinalAction can close a pending drag instead of waiting on.
    if (EntryTimeOut <= 0 || mBlocks.input->mouseButtonDown())
        return false;
    const bool arrow = key == kKeyLeft || key == kKeyRight || key == kKeyUp || key == kKeyDown;
    if (entryPending()) {
        mEntryTimer->setMode(0);
        // Another arrow continues a keyboard entry; any other key, or an entry from another
        // source, closes the pending one first.
        if (mEntryTimer->Tag.toInt() != kSourceKeyboard || !arrow)
            FinalAction(*mEntryTimer);
    }
    if (!arrow)
        return false;
    mValueInitial = value();
    const int step = stepSize();
    mSource = kSourceKeyboard;
    // The sum is made in 64 bits so it cannot overflow before clamping: 98 plus 10 with a maximum
    // of 100 gives 100.
    const qint64 target =
        (key == kKeyRight || key == kKeyUp) ? qint64(value()) + step : qint64(value()) - step;
    assignValue(int(std::clamp<qint64>(target, minimum(), maximum())));
    armEntryTimer(kSourceKeyboard, 1, EntryTimeOut);
    return true;
}

// ---- mouse ----------------------------------------------------------------------------

void UltimateSlider::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (Event_MouseDown(pos.x(), pos.y())) {
        event->accept();
        return;
    }
    QSlider::mousePressEvent(event);
}

bool UltimateSlider::Event_MouseDown(int x, int y)
{
    mChanged = false;
    mValueInitial = value();
    // A handler that takes the press keeps it from the base slider, and no drag entry is armed.
    if (MouseDown && MouseDown(x, y))
        return true;
    mSource = kSourceMouse;
    // A pending keyboard or wheel entry is taken over by the drag, without its own end.
    armEntryTimer(kSourceMouse, 2, kDragPollMs);
    // False passes the press to QSlider, which moves the handle. The source is already set,
    // because that press may change the value at once.
    return false;
}

void UltimateSlider::wheelEvent(QWheelEvent *event)
{
    // Small turns add up: three events of 50 make 150, giving one step and leaving 30 for the next
    // event.
    mWheelRemainder += event->angleDelta();
    const int dx = mWheelRemainder.x() / kWheelStep;
    const int dy = mWheelRemainder.y() / kWheelStep;
    mWheelRemainder -= QPoint(dx * kWheelStep, dy * kWheelStep);
    event->accept();
    if (dx == 0 && dy == 0)
        return;
    const QPoint pos = event->position().toPoint();
    (void)Event_MouseWheel(pos.x(), pos.y(), dx, dy);
}

bool UltimateSlider::Event_MouseWheel(int x, int y, int deltaX, int deltaY)
{
    if (MouseWheel && MouseWheel(x, y, deltaX, deltaY))
        return true;
    if (EntryTimeOut <= 0 || mBlocks.input->mouseButtonDown())
        return true;
    if (entryPending()) {
        mEntryTimer->setMode(0);
        if (mEntryTimer->Tag.toInt() != kSourceWheel)
            FinalAction(*mEntryTimer);
    }
    mSource = kSourceWheel;
    const int step = stepSize();
    // The axis with the larger movement wins, vertical on a tie. At value 20 with step 5, a delta
    // of -3 gives 5.
    const qint64 delta = std::abs(deltaX) > std::abs(deltaY) ? deltaX : deltaY;
    qint64 t = qint64(value()) + delta * step;
    if (t > maximum())
        t = maximum();
    else if (t < minimum())
        t = minimum();
    mSource = kSourceWheel;
    if (t != value())
        assignValue(int(t));
    // Armed even when the value sits at its limit, so turning further still holds the entry open.
    armEntryTimer(kSourceWheel, 1, EntryTimeOut);
    return true;
}

// ---- change notification and end of an entry ------------------------------------------

void UltimateSlider::Event_ValueChanged()
{
    // The assigning method does its own reporting, so this notification is swallowed and the flag
    // lowered.
    if (mUpdating) {
        mChanged = false;
        mUpdating = false;
        return;
    }
    // Without tracking, FinalAction reports the drag once it has ended.
    if (!hasTracking() && mSource == kSourceMouse)
        return;
    // Compared with the starting value, not the previous one: dragging from 40 to 45 and back to
    // 40 updates the display but raises no ValueChanged for the return.
    mChanged = value() != mValueInitial;
    emit UpdateDisplayedValue(DisplayValue());
    if (mChanged)
        emit ValueChanged(mValueInitial, mSource);
}

void UltimateSlider::FinalAction(DelegatedTimer &timer)
{
    mSource = timer.Tag.toInt();
    bool outside = false;
    if (mSource == kSourceMouse) {
        // Still held: the repeating timer stays armed and asks again at its next tick.
        if (mBlocks.input->mouseButtonDown())
            return;
        releaseEntryTimer();
        mChanged = value() != mValueInitial;
        // Uses the pointer's place at this poll, which can come a little after the actual release.
        outside = OutofDragArea();
        if (AllowAbort && outside) {
            mUpdating = true;
            assignValue(mValueInitial);
            mUpdating = false;
            emit UpdateDisplayedValue(DisplayValue());
            // With tracking, listeners may have followed the drag and must hear of the return;
            // without it they were told nothing. An undone drag raises no ChangeFinished.
            if (hasTracking())
                emit ValueChanged(mValueInitial, kSourceMouse);
            mChanged = false;
            mSource = kSourceNone;
            return;
        }
        if (!hasTracking()) {
            emit UpdateDisplayedValue(DisplayValue());
            emit ValueChanged(mValueInitial, kSourceMouse);
        }
    } else {
        releaseEntryTimer();
        mChanged = value() != mValueInitial;
    }
    emit ChangeFinished(mChanged, mValueInitial, outside, mSource);
    mChanged = false;
    // Wheel steps record no starting value of their own and rely on the one left here.
    mValueInitial = value();
    mSource = kSourceNone;
}

bool UltimateSlider::OutofDragArea() const
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint mouse = mBlocks.input->globalCursorPos();
    const int dx = mouse.x() - topLeft.x();
    const int dy = mouse.y() - topLeft.y();
    // A 200 x 20 slider accepts x offsets from -100 to 299 and y offsets from -20 to 39.
    return dy < -kDragSlackY || dy >= height() + kDragSlackY || dx < -kDragSlackX ||
           dx >= width() + kDragSlackX;
}

// ---- program and user assignments ------------------------------------------------------

void UltimateSlider::Set(int v)
{
    mSource = kSourceNone;
    if (v == value())
        return;
    mUpdating = true;
    assignValue(v);
    mValueInitial = v;
    emit UpdateDisplayedValue(DisplayValue());
    // Lowered here as well, since an assignment clamped back to the current value sends no
    // notification to clear it.
    mUpdating = false;
}

void UltimateSlider::SetByUser(double v)
{
    // Closing the keyboard or wheel entry first puts its ChangeFinished ahead of this one's.
    if (entryPending() && mEntryTimer->Tag.toInt() != kSourceMouse) {
        mEntryTimer->setMode(0);
        FinalAction(*mEntryTimer);
    }
    // A drag still in progress is left to end on its own poll: its button decides.
    if (UserValueTransform)
        UserValueTransform(v, 0);
    qint64 target;
    // Infinities go to the range ends without a beep and NaN becomes 0. The bound on finite values
    // keeps the cast within 64 bits.
    if (!std::isfinite(v))
        target = std::isnan(v) ? 0 : (v > 0 ? maximum() : minimum());
    else
        target = qint64(qBound(-9.0e18, std::trunc(v), 9.0e18));
    if (target < minimum()) {
        QApplication::beep();
        target = minimum();
    } else if (target > maximum()) {
        QApplication::beep();
        target = maximum();
    }
    // Compared after truncation and clamping: 90.7 entered at 90 reports nothing.
    if (target == value())
        return;
    mSource = kSourceSetByUser;
    mValueInitial = value();
    mUpdating = true;
    assignValue(int(target));
    mUpdating = false;
    emit UpdateDisplayedValue(DisplayValue());
    emit ValueChanged(mValueInitial, kSourceSetByUser);
    emit ChangeFinished(true, mValueInitial, false, kSourceSetByUser);
    mChanged = false;
    mValueInitial = value();
    mSource = kSourceNone;
}

void UltimateSlider::Event_Open()
{
    // Raised first, so a directly connected slot can still set the value that becomes the starting
    // value.
    emit Open();
    mValueInitial = value();
    emit UpdateDisplayedValue(DisplayValue());
}
