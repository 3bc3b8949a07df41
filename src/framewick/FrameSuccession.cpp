#include "framewick/FrameSuccession.h"

#include <utility>

namespace fw {

FrameSuccession::FrameSuccession(std::function<Frame()> look) : mLook(std::move(look)) {}

bool FrameSuccession::waitingForFirstPaint() const
{
    const Frame frame = mLook();
    return frame.exists && frame.paintPending && mUnpaintedTicks < kFirstPaintTicks;
}

bool FrameSuccession::holdsReplacementBack(const Frame &frame) const
{
    // A first paint on its way is waited for instead of held back, and the replacement starts
    // from what it shows. A held frame keeps the pointer until its release: replaced then, so the
    // release still reaches the frame that took the press.
    return frame.held || waitingForFirstPaint();
}

FrameSuccession::State FrameSuccession::state() const
{
    if (mReplaceOwed)
        return State::Replacing;
    const Frame frame = mLook();
    if (frame.exists && frame.held)
        return State::Held;
    return waitingForFirstPaint() ? State::AwaitingFirstPaint : State::Showing;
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
    Steps steps;
    if (!waitingForFirstPaint()) {
        steps.closeDropped = mDroppedOnScreen;
        mDroppedOnScreen = false;
    }
    return steps;
}

FrameSuccession::Steps FrameSuccession::activate()
{
    Steps steps;
    mReplaceOwed = false;
    const Frame frame = mLook();
    if (!frame.exists || !frame.shown)
        return steps; // nothing visible to replace
    if (holdsReplacementBack(frame))
        mReplaceOwed = true;
    else
        steps.replace = true;
    return steps;
}

FrameSuccession::Steps FrameSuccession::painted()
{
    mUnpaintedTicks = 0;
    return settle(true);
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
    Steps steps = settle(mDroppedOnScreen);
    steps.warnUnpainted = warnUnpainted;
    return steps;
}

FrameSuccession::Steps FrameSuccession::settle(bool closeDropped)
{
    Steps steps;
    if (closeDropped)
        steps = dropDone();
    // The control window waits for the frame's first paint: building and painting it first would
    // hold the band back.
    if (mControlWindowDue && !waitingForFirstPaint()) {
        mControlWindowDue = false;
        steps.showControlWindow = true;
    }
    if (mReplaceOwed)
        steps.replace = activate().replace;
    return steps;
}

} // namespace fw
