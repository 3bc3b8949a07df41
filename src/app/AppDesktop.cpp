#include "app/AppDesktop.h"

#include "core/VorloCore.h"

#include <QObject>

void NoDesktop::setActive(bool active)
{
    Q_UNUSED(active);
}

void NoDesktop::showWindow(QObject *window)
{
    VorloCore::Log(VorloCore::kWarning, QStringLiteral("No window system in this build: window ") +
                                            (window ? window->objectName() : QString()) +
                                            QStringLiteral(" not shown."));
}

void NoDesktop::repaintWindow(QObject *window)
{
    Q_UNUSED(window);
}

void NoDesktop::bringToFront(QObject *window)
{
    Q_UNUSED(window);
}
