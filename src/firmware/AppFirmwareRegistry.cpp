/*
 * Passes the firmware update's requests straight on to the App object, and hides or shows the main
 * window, doing nothing when there is none.
 */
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
    // The unit must already be held by a shared_ptr, since shared_from_this throws
    // std::bad_weak_ptr otherwise.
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

namespace {
// The main window as a widget (App holds it as an object), or nullptr.
QWidget *mainWidget(const App &app)
{
    return app.mainWin ? qobject_cast<QWidget *>(app.mainWin->window()) : nullptr;
}
} // namespace

void AppFirmwareRegistry::hideMainWindow()
{
    if (QWidget *window = mainWidget(app))
        window->hide();
}

void AppFirmwareRegistry::showMainWindow()
{
    QWidget *window = mainWidget(app);
    if (!window)
        return;
    // Grows the window to its minimum size but never shrinks it: 300 x 500 with a minimum of 400 x
    // 400 becomes 400 x 500.
    window->resize(window->size().expandedTo(window->minimumSize()));
    window->show();
    window->raise();
}
