/*
 * Connects the position code to real widgets: saving and restoring wrap the window in a
 * WidgetPlacement and pass on the live screen list. FramingWatch supplies the timing, since a save
 * is dropped until the window counts as framed, and a restore for a window still being set up runs
 * as the watch's action.
 */
#include "core/gui/PrefManagerWindows.h"

#include "core/PrefManager.h"
#include "core/gui/FramingWatch.h"
#include "core/gui/QtFramingHost.h"
#include "core/gui/VorloCoreGUI.h"
#include "core/gui/WidgetPlacement.h"

#include <stdexcept>
#include <utility>

namespace PrefManager {

void SetWindowPosition(QWidget *window, bool saveSize, const QString &name)
{
    WidgetPlacement placement(window);
    // The placement is built before this test so that a null window throws instead of reaching
    // IsFramed.
    if (!IsFramed(window))
        return;
    SetWindowPosition(placement, saveSize, name, VorloCoreGUI::currentScreens());
}

bool GetWindowPosition(QWidget *window, bool restoreSize, const QString &name)
{
    WidgetPlacement placement(window);
    return GetWindowPosition(placement, restoreSize, name, VorloCoreGUI::currentScreens());
}

void WhenFramed(QWidget *window, std::function<void()> action, std::shared_ptr<FramingHost> host)
{
    if (!window)
        throw std::invalid_argument("WhenFramed: no window");
    if (!host)
        host = std::make_shared<QtFramingHost>();
    new FramingWatch(window, std::move(action), std::move(host)); // owned by the window
}

bool IsFramed(const QWidget *window)
{
    const FramingWatch *watch = FramingWatch::of(window);
    return !watch || watch->framed();
}

void GetWindowPositionWhenShown(QWidget *window, bool restoreSize, const QString &name)
{
    if (!window)
        throw std::invalid_argument("GetWindowPositionWhenShown: no window");
    // The name is captured by value because the action can run after this call has returned.
    WhenFramed(window, [window, restoreSize, name] { GetWindowPosition(window, restoreSize, name); });
}

} // namespace PrefManager
