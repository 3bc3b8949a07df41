/*
 * Takes a new snapshot of the platform's screens on each query and hands it to OutputScreens or
 * ScreenGeometry, so no layout is kept that a monitor change could make stale. It also finds
 * toolbar actions by object name and holds the application's active flag.
 */
#include "core/gui/VorloCoreGUI.h"

#include "core/OutputScreens.h"
#include "core/ScreenGeometry.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

namespace VorloCoreGUI {

bool appIsActive = false;

bool IsAppActive()
{
    return appIsActive;
}

QAction *FindToolItem(const QToolBar *toolbar, const QString &name)
{
    if (!toolbar)
        return nullptr;
    for (QAction *item : toolbar->actions()) {
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return item->isSeparator() ? nullptr : item;
    }
    return nullptr;
}

QList<ScreenInfo> currentScreens()
{
    QList<ScreenInfo> screens;
    // The cast fails for a plain QCoreApplication as well as for no application, and the screen
    // calls below need a GUI one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return screens;
    QList<QScreen *> list = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    // With B as primary, the order A, B, C becomes B, A, C. Prepending only after a successful
    // removal keeps the primary from being listed twice.
    if (primary && list.removeOne(primary))
        list.prepend(primary);
    for (const QScreen *s : list)
        screens.append(ScreenInfo{s->geometry(), s->availableGeometry(), s->devicePixelRatio(), s->name(),
                                  s == primary});
    return screens;
}

QList<ScreenInfo> outputScreens()
{
    return OutputScreens::arrange(currentScreens());
}

ScreenLayout GetDesktopBounds()
{
    return ScreenGeometry::GetDesktopBounds(currentScreens());
}

int WhatScreen(int x, int y, bool useAvailable)
{
    return ScreenGeometry::WhatScreen(currentScreens(), x, y, useAvailable);
}

} // namespace VorloCoreGUI
