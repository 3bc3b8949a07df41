/*
 * Answers framing questions from the live window and polls with one reusable timer, whose single
 * connection runs whichever tick was stored last.
 */
#include "core/gui/QtFramingHost.h"

#include "platform/window/LiveFrame.h"

#include <QGuiApplication>

QtFramingHost::QtFramingHost()
{
    mTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&mTimer, &QTimer::timeout, [this] {
        if (mTick)
            mTick();
    });
}

QMargins QtFramingHost::frameMargins(const QWidget &window) const
{
    return LiveFrame::margins(window);
}

bool QtFramingHost::windowManagerFrames() const
{
    const QString platform = QGuiApplication::platformName();
    // These two platforms have no window manager, so a frame would never arrive.
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

void QtFramingHost::startPolling(int intervalMs, std::function<void()> tick)
{
    // A repeated start replaces both the tick and the interval.
    mTick = std::move(tick);
    mTimer.start(intervalMs);
}

void QtFramingHost::stopPolling()
{
    mTimer.stop();
}
