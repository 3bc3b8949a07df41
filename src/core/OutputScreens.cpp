/*
 * Sorts its own copy of the list by case-sensitive name, with a stable sort so that equal names
 * keep their input order.
 */
#include "core/OutputScreens.h"

#include <algorithm>

namespace OutputScreens {

QList<ScreenInfo> arrange(QList<ScreenInfo> screens)
{
    std::stable_sort(screens.begin(), screens.end(), [](const ScreenInfo &a, const ScreenInfo &b) {
        return a.name.compare(b.name, Qt::CaseSensitive) < 0;
    });
    return screens;
}

} // namespace OutputScreens
