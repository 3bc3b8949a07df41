#include "framewick/FrameSuccession.h"

#include <utility>

namespace fw {

namespace {
using State = FrameSuccession::State;

// The state that owes a replacement held back by this: a hold ends in a release, a first paint on
// its way in the paint.
State owing(State heldBackBy)
{
    switch (heldBackBy) {
    case State::AwaitingFirstPaint:
        return State::ReplacingAfterFirstPaint;
    case State::Held:
        return State::ReplacingAfterRelease;
    default:
        return State::Showing;
    }
}

bool owes(State state)
{
    return state == State::ReplacingAfterFirstPaint || state == State::ReplacingAfterRelease;
}
} // namespace

FrameSuccession::FrameSuccession(std::function<Frame()> look) : mLook(std::move(look)) {}

bool FrameSuccession::waitingForFirstPaint() const
{
    return mState == State::AwaitingFirstPaint || mState == State::ReplacingAfterFirstPaint;
}

State FrameSuccession::seen() const
{
    // A first paint on its way is waited for, and the replacement starts from what it shows. A
    // held frame keeps the pointer until its release: replaced then, so the release still reaches
    // the frame that took the press.
    const Frame frame = mLook();
    if (!frame.exists)
        return State::Showing;
    if (frame.paintPending && mUnpaintedTicks < kFirstPaintTicks)
        return State::AwaitingFirstPaint;
    return frame.held ? State::Held : State::Showing;
}

bool FrameSuccession::observe()
{
    const State now = seen();
    const bool owed = owes(mState);
    mState = owed ? owing(now) : now;
    return owed && mState == State::Showing;
}

FrameSuccession::Steps FrameSuccession::replaceOrOwe()
{
    Steps steps;
    mState = seen();
    const Frame frame = mLook();
    if (!frame.exists || !frame.shown)
        return steps; // nothing visible to replace
    if (mState == State::Showing)
        steps.replace = true;
    else
        mState = owing(mState);
    return steps;
}

void FrameSuccession::made()
{
    mUnpaintedTicks = 0;
}

void FrameSuccession::controlWindowWanted()
{
    mControlWindowDue = true;
}

void FrameSuccession::dropped()
{
    mDroppedOnScreen = true;
}

FrameSuccession::Steps FrameSuccession::dropDone()
{
    return settle(observe());
}

FrameSuccession::Steps FrameSuccession::activate()
{
    return replaceOrOwe();
}

FrameSuccession::Steps FrameSuccession::painted()
{
    mUnpaintedTicks = 0;
    return settle(observe());
}

FrameSuccession::Steps FrameSuccession::tick()
{
    bool warnUnpainted = false;
    const Frame frame = mLook();
    if (frame.exists && frame.paintPending)
        warnUnpainted = ++mUnpaintedTicks == kFirstPaintTicks;
    else
        mUnpaintedTicks = 0;
    // A frame shown in a dropped one's place and then hidden again before it reached the screen
    // (or never painted) no longer keeps the dropped one there; a held-back replacement whose
    // frame went off the screen, never got there, or was released, runs now.
    Steps steps = settle(observe());
    steps.warnUnpainted = warnUnpainted;
    return steps;
}

FrameSuccession::Steps FrameSuccession::settle(bool replacementDue)
{
    Steps steps;
    if (!waitingForFirstPaint()) {
        steps.closeDropped = std::exchange(mDroppedOnScreen, false);
        // The control window waits for the frame's first paint: building and painting it first
        // would hold the band back.
        steps.showControlWindow = std::exchange(mControlWindowDue, false);
    }
    if (replacementDue)
        steps.replace = replaceOrOwe().replace;
    return steps;
}

} // namespace fw
