#include "core/gui/PrefManagerWindows.h"

#include "core/PrefManager.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WidgetPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <stdexcept>
#include <utility>

namespace PrefManager {

namespace {

// Waits for the window's first exposure (Show gives the native window, Expose the frame), runs
// the action once, then removes itself. A child of the window: it goes with the window.
class RunWhenFramed final : public QObject {
public:
    RunWhenFramed(QWidget *window, std::function<void()> action)
        : QObject(window), mWindow(window), mAction(std::move(action))
    {
        window->installEventFilter(this);
        watchNativeWindow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWindow && event->type() == QEvent::Show)
            watchNativeWindow();
        else if (watched == mNative && event->type() == QEvent::Expose && mNative->isExposed())
            runNow();
        return false;
    }

private:
    void watchNativeWindow()
    {
        QWindow *native = mWindow->windowHandle();
        if (!native || native == mNative)
            return;
        if (mNative)
            mNative->removeEventFilter(this);
        mNative = native;
        mNative->installEventFilter(this);
    }

    // Deferred by one turn of the event loop: the expose is still being delivered, and the
    // window's geometry may not be changed from inside it.
    void runNow()
    {
        if (mDone)
            return;
        mDone = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mWindow)
                    mAction();
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> mWindow;
    QPointer<QWindow> mNative;
    std::function<void()> mAction;
    bool mDone = false;
};

} // namespace

void SetWindowPosition(QWidget *window, bool saveSize, const QString &name)
{
    WidgetPlacement placement(window);
    SetWindowPosition(placement, saveSize, name, VorloCoreGUI::currentScreens());
}

bool GetWindowPosition(QWidget *window, bool restoreSize, const QString &name)
{
    WidgetPlacement placement(window);
    return GetWindowPosition(placement, restoreSize, name, VorloCoreGUI::currentScreens());
}

void WhenFramed(QWidget *window, std::function<void()> action)
{
    if (!window)
        throw std::invalid_argument("WhenFramed: no window");
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()) {
        action();
        return;
    }
    new RunWhenFramed(window, std::move(action)); // owned by the window
}

void GetWindowPositionWhenShown(QWidget *window, bool restoreSize, const QString &name)
{
    if (!window)
        throw std::invalid_argument("GetWindowPositionWhenShown: no window");
    WhenFramed(window, [window, restoreSize, name] { GetWindowPosition(window, restoreSize, name); });
}

} // namespace PrefManager
