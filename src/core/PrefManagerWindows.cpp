/*
 * Wraps a QWidget in a WidgetPlacement and hands it, with the current screens, to the
 * WindowPlacement overloads, which do the saving, restoring and clamping.
 */
#include "core/PrefManagerWindows.h"

#include "core/PrefManager.h"
#include "core/VorloCoreGUI.h"
#include "core/WidgetPlacement.h"

namespace PrefManager {

void SetWindowPosition(QWidget *window, bool saveSize, const QString &name)
{
    WidgetPlacement placement(window);
    // The placement argument selects the other overload, so this is no recursion.
    SetWindowPosition(placement, saveSize, name, VorloCoreGUI::currentScreens());
}

bool GetWindowPosition(QWidget *window, bool restoreSize, const QString &name)
{
    WidgetPlacement placement(window);
    return GetWindowPosition(placement, restoreSize, name, VorloCoreGUI::currentScreens());
}

} // namespace PrefManager
