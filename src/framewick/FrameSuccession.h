#pragma once
// When one frame overlay follows another on the screen: an activation replaces the visible frame,
// but not while its first paint is on its way (for at most a second of heartbeat ticks) nor while
// the user holds it; the frames dropped for a replacement leave the screen once the frame in
// their place is there; the control window comes after the first frame's first paint. It holds
// no window: at each event it looks at the current frame through the function it is given, moves
// its state by what it sees, and tells its owner what to do.

#include <functional>

namespace fw {

class FrameSuccession {
public:
    // A mapped frame's first paint is waited for this many heartbeat ticks (1 s): a window the
    // window system never exposes must not hold its predecessors, or every later replacement, for
    // good. A replacement paints within half a second even on a loaded machine.
    static constexpr int kFirstPaintTicks = 40;

    // What the succession sees of the current frame.
    struct Frame {
        bool exists = false;
        // Shown by its owner (it may be unmapped while it has nothing to show).
        bool shown = false;
        // Mapped, and no paint handed to the window system since.
        bool paintPending = false;
        // The user holds it: pressed, and not released yet.
        bool held = false;
    };

    // As of the last event.
    enum class State {
        // Nothing is waited for: an activation replaces a shown frame at once.
        Showing,
        // The frame is mapped and its first paint on its way (for kFirstPaintTicks at most); a
        // frame pressed before its first paint awaits the paint first.
        AwaitingFirstPaint,
        // The user holds the frame.
        Held,
        // An activation came while the frame awaited its first paint, or while the user held it:
        // it is replaced once that is over (and the other one too, should it follow).
        ReplacingAfterFirstPaint,
        ReplacingAfterRelease,
    };

    // What the owner does after an event, in this order.
    struct Steps {
        // The first paint was waited for in vain: the owner logs it.
        bool warnUnpainted = false;
        // The dropped frames leave the screen.
        bool closeDropped = false;
        bool showControlWindow = false;
        // The current frame is dropped and a new one shown in its place.
        bool replace = false;
    };

    explicit FrameSuccession(std::function<Frame()> look);

    [[nodiscard]] State state() const { return mState; }
    // Whether the current frame's first paint is still waited for, as of the last event.
    [[nodiscard]] bool waitingForFirstPaint() const;

    // A new frame became the current one.
    void made();
    // A frame made hidden, by a report or a settings frame: the control window comes once the
    // frame's first paint is done.
    void controlWindowWanted();
    // The current frame was dropped; its window stays on the screen until the frame in its place
    // is there too.
    void dropped();
    // The event that dropped a frame is done: with no frame waiting for its first paint in its
    // place, the dropped ones go (and what else the frame no longer holds back comes, as at a
    // tick).
    [[nodiscard]] Steps dropDone();
    // The application became active or inactive.
    [[nodiscard]] Steps activate();
    // The current frame's first paint is on the screen.
    [[nodiscard]] Steps painted();
    // One heartbeat tick.
    [[nodiscard]] Steps tick();

private:
    // What the current frame holds back now: Showing, AwaitingFirstPaint or Held.
    [[nodiscard]] State seen() const;
    // Moves the state to what the current frame shows now, a replacement owed staying owed; true
    // when a replacement owed is held back no more (the state is then Showing).
    [[nodiscard]] bool observe();
    // A shown frame replaced now, or, when it holds the replacement back, owed; a hidden one owes
    // nothing.
    [[nodiscard]] Steps replaceOrOwe();
    // The steps every event that observed ends with: dropped frames closed and the control window
    // shown when no first paint is waited for, and a replacement that became due run.
    [[nodiscard]] Steps settle(bool replacementDue);

    std::function<Frame()> mLook;
    State mState = State::Showing;
    // Heartbeat ticks the current frame has been mapped without being on the screen: how long
    // AwaitingFirstPaint has lasted.
    int mUnpaintedTicks = 0;
    bool mControlWindowDue = false;
    bool mDroppedOnScreen = false;
};

} // namespace fw
