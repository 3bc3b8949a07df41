/*
 * Showing a window logs one warning for the life of the object and displays nothing; activation,
 * repaint and raise requests are dropped without a word.
 */
#include "app/AppDesktop.h"

#include "core/VorloCore.h"

#include <QObject>

void NoDesktop::setActive(bool active)
{
    Q_UNUSED(active);
}

void NoDesktop::showWindow(QObject *window)
{
    Q_UNUSED(window);
    if (mSaid)
        return;
    mSaid = true;
    VorloCore::Log(VorloCore::kWarning,
                   QStringLiteral("No window system in this build: windows are not shown."));
}

void NoDesktop::repaintWindow(QObject *window)
{
    Q_UNUSED(window);
}

void NoDesktop::bringToFront(QObject *window)
{
    Q_UNUSED(window);
}
