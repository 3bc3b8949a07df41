#include "core/gui/FramingWatch.h"

#include "core/gui/FramingHost.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {
const char *const kWatchName = "glintar-framing-watch";
}

FramingWatch::FramingWatch(QWidget *window, std::function<void()> action, std::shared_ptr<FramingHost> host)
    : QObject(window), mWindow(window), mAction(std::move(action)), mHost(std::move(host))
{
    setObjectName(QString::fromLatin1(kWatchName));
    window->installEventFilter(this);
    watchNativeWindow();
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
        exposed();
}

FramingWatch::~FramingWatch()
{
    if (mHost)
        mHost->stopPolling();
}

FramingWatch *FramingWatch::of(const QWidget *window)
{
    if (!window)
        return nullptr;
    const auto watches =
        window->findChildren<FramingWatch *>(QString::fromLatin1(kWatchName), Qt::FindDirectChildrenOnly);
    for (FramingWatch *watch : watches) {
        if (!watch->mFinished)
            return watch;
    }
    return nullptr;
}

bool FramingWatch::framed() const
{
    if (mFinished)
        return true;
    if (mPhase != Phase::Watching)
        return false;
    // A run on null margins under a window manager may still see the frame arrive.
    return !mMargins.isNull() || !mHost->windowManagerFrames();
}

bool FramingWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (mFinished)
        return false;
    if (watched == mWindow) {
        switch (event->type()) {
        case QEvent::Show:
            watchNativeWindow();
            if (mNative && mNative->isExposed())
                exposed();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Before the window's own handler, which may save the place: a frame that changed
            // here makes the window unframed until the action has run again.
            if (mPhase == Phase::AwaitingMargins || mPhase == Phase::Watching)
                check();
            break;
        default:
            break;
        }
    } else if (watched == mNative && event->type() == QEvent::Expose && mNative->isExposed()) {
        exposed();
    }
    return false;
}

void FramingWatch::watchNativeWindow()
{
    QWindow *native = mWindow ? mWindow->windowHandle() : nullptr;
    if (!native || native == mNative)
        return;
    if (mNative)
        mNative->removeEventFilter(this);
    mNative = native;
    mNative->installEventFilter(this);
}

void FramingWatch::exposed()
{
    if (mPhase != Phase::Unexposed)
        return;
    if (!mHost->windowManagerFrames()) {
        schedule(QMargins());
        return;
    }
    mPhase = Phase::AwaitingMargins;
    mWaitedMs = 0;
    check();
    if (mPhase == Phase::AwaitingMargins)
        mHost->startPolling(kPollMs, [this] { tick(); });
}

void FramingWatch::check()
{
    if (!mWindow)
        return;
    const QMargins margins = mHost->frameMargins(*mWindow);
    if (mPhase == Phase::AwaitingMargins && !margins.isNull())
        schedule(margins);
    else if (mPhase == Phase::Watching && margins != mMargins)
        schedule(margins);
}

void FramingWatch::tick()
{
    mWaitedMs += kPollMs;
    check();
    if (mPhase == Phase::AwaitingMargins && mWaitedMs >= kSettleMs)
        schedule(QMargins()); // exposed this long without a frame: the manager draws none
    else if (mPhase == Phase::Watching && mWaitedMs >= kLateMs)
        finish();
}

// Deferred by one turn of the event loop: the expose or move that made it due is still being
// delivered, and the window's geometry may not be changed from inside it.
void FramingWatch::schedule(const QMargins &margins)
{
    mHost->stopPolling();
    mPhase = Phase::Due;
    mMargins = margins;
    QMetaObject::invokeMethod(
        this, [this] { run(); }, Qt::QueuedConnection);
}

void FramingWatch::run()
{
    if (mFinished || mPhase != Phase::Due)
        return;
    if (!mWindow) {
        finish();
        return;
    }
    ++mRuns;
    // The phase first: the action itself may save the place, and asks framed().
    mPhase = Phase::Watching;
    mWaitedMs = 0;
    // Nothing frames windows here, or this is the one second run: nothing more to watch.
    if (!mHost->windowManagerFrames() || mRuns >= 2) {
        finish(); // deletes the watch later, from the event loop
        mAction();
        return;
    }
    mAction();
    if (mFinished || !mWindow)
        return;
    // The action may have moved the window; later changes count from the frame it has now.
    check();
    if (mPhase == Phase::Watching)
        mHost->startPolling(kPollMs, [this] { tick(); });
}

void FramingWatch::finish()
{
    mFinished = true;
    mHost->stopPolling();
    if (mWindow)
        mWindow->removeEventFilter(this);
    if (mNative)
        mNative->removeEventFilter(this);
    deleteLater();
}
