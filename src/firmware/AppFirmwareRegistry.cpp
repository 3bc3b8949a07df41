#include "firmware/AppFirmwareRegistry.h"

#include "app/App.h"
#include "device/Glintar.h"

#include <QWidget>

bool AppFirmwareRegistry::isSelected(const Glintar &unit) const
{
    return app.isSelected(unit);
}

void AppFirmwareRegistry::setSelectedGL(Glintar &unit)
{
    app.setSelectedGL(unit.shared_from_this());
}

void AppFirmwareRegistry::SelectGlintar(Glintar &unit)
{
    app.SelectGlintar(unit.shared_from_this());
}

void AppFirmwareRegistry::GLDetectionDisable()
{
    app.GLDetectionDisable();
}

void AppFirmwareRegistry::GLDetectionEnable()
{
    app.GLDetectionEnable();
}

void AppFirmwareRegistry::RemoveGlintar(Glintar &unit)
{
    app.RemoveGlintar(unit);
}

void AppFirmwareRegistry::DestroyGLList()
{
    app.DestroyGLList();
}

void AppFirmwareRegistry::RebuildList()
{
    app.RebuildList();
}

void AppFirmwareRegistry::hideMainWindow()
{
    if (app.mainWin && app.mainWin->window())
        app.mainWin->window()->hide();
}

void AppFirmwareRegistry::showMainWindow()
{
    if (!app.mainWin || !app.mainWin->window())
        return;
    QWidget *window = app.mainWin->window();
    window->resize(window->size().expandedTo(window->minimumSize()));
    window->show();
    window->raise();
}
