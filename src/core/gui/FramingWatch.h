#pragma once
// Waits until a top-level window has been framed by the window manager, then runs an action
// that measures or moves it by its outer rectangle (restoring a saved place, for one).
//
// Framed means exposed AND with its frame margins known. Under X11 the first Expose often comes
// before the window manager has published the frame (_NET_FRAME_EXTENTS): the margins then read
// as zero, and a place restored by the outer rectangle lands one title bar too high. So once the
// window is exposed the watch settles on the first of: margins that are not null (checked at the
// exposure, at every move or resize the window manager makes, and every kPollMs, since a
// frame-extents change brings Qt no event), no window manager at all (offscreen), or kSettleMs of
// null margins (a manager that draws no frame). For kLateMs after the action it keeps watching:
// margins that change in that time (arriving late, or a frame redrawn) run the action once more,
// so the outer place it set holds. Then the watch removes itself.
//
// A child of the window: it goes with the window, and never runs the action after it is gone.

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class FramingHost;
class QWidget;
class QWindow;

class FramingWatch final : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMs = 25;
    static constexpr int kSettleMs = 500;
    static constexpr int kLateMs = 3000;

    // Starts watching window (not null) through host (not null). The action runs on the event
    // loop, one turn after the moment it is due, never from inside the window's own events.
    FramingWatch(QWidget *window, std::function<void()> action, std::shared_ptr<FramingHost> host);
    ~FramingWatch() override;

    // The watch of window, or null when it has none (never watched, or finished).
    [[nodiscard]] static FramingWatch *of(const QWidget *window);

    // True once the action has run on a known frame (or where nothing frames windows) and no
    // second run is due. Until then the window's outer place is not yet the one it will have.
    [[nodiscard]] bool framed() const;
    // How many times the action has run (0, 1 or 2).
    [[nodiscard]] int runs() const { return mRuns; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Phase { Unexposed, AwaitingMargins, Due, Watching };

    void watchNativeWindow();
    void exposed();
    void check();
    void tick();
    void schedule(const QMargins &margins);
    void run();
    void finish();

    QPointer<QWidget> mWindow;
    QPointer<QWindow> mNative;
    std::function<void()> mAction;
    std::shared_ptr<FramingHost> mHost;
    Phase mPhase = Phase::Unexposed;
    QMargins mMargins; // the margins the last run was due on
    int mWaitedMs = 0; // in the current phase, counted in poll ticks
    int mRuns = 0;
    bool mFinished = false;
};
