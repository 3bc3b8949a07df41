/*
 * Passes the update's calls about units and discovery straight to App, and hides or shows the main
 * window through its widget when there is one.
 */
#include "firmware/window/AppFirmwareRegistry.h"

#include "app/App.h"
#include "device/Glintar.h"

#include <QWidget>

bool AppFirmwareRegistry::isSelected(const Glintar &unit) const
{
    return mApp.isSelected(unit);
}

void AppFirmwareRegistry::setSelectedGL(Glintar &unit)
{
    // App takes a shared pointer, so the unit must already be owned by one; shared_from_this
    // throws otherwise.
    mApp.setSelectedGL(unit.shared_from_this());
}

void AppFirmwareRegistry::SelectGlintar(Glintar &unit)
{
    mApp.SelectGlintar(unit.shared_from_this());
}

void AppFirmwareRegistry::GLDetectionDisable()
{
    mApp.GLDetectionDisable();
}

void AppFirmwareRegistry::GLDetectionEnable()
{
    mApp.GLDetectionEnable();
}

void AppFirmwareRegistry::RemoveGlintar(Glintar &unit)
{
    mApp.RemoveGlintar(unit);
}

void AppFirmwareRegistry::DestroyGLList()
{
    mApp.DestroyGLList();
}

void AppFirmwareRegistry::RebuildList()
{
    mApp.RebuildList();
}

namespace {
// The main window as a widget (App holds it as an object), or nullptr.
QWidget *mainWidget(const App &app)
{
    return app.mainWin ? qobject_cast<QWidget *>(app.mainWin->window()) : nullptr;
}
} // namespace

void AppFirmwareRegistry::hideMainWindow()
{
    if (QWidget *window = mainWidget(mApp))
        window->hide();
}

void AppFirmwareRegistry::showMainWindow()
{
    QWidget *window = mainWidget(mApp);
    if (!window)
        return;
    // Each dimension grows by itself up to the minimum: 300 x 700 with a minimum of 400 x 500
    // becomes 400 x 700.
    window->resize(window->size().expandedTo(window->minimumSize()));
    window->show();
    window->raise();
}
