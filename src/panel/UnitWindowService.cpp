/*
 * Opens a unit's info, console and rename windows and the support page. Info and console reuse the
 * window the unit already has and turn to the factory only when there is none, while rename makes
 * a new window for each call. Without a factory no window is made.
 */
#include "panel/UnitWindowService.h"

#include "device/Glintar.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QWidget>

namespace {

template <class W>
std::shared_ptr<W> showOrMake(const std::shared_ptr<W> &existing,
                              const std::function<std::shared_ptr<W>()> &make)
{
    std::shared_ptr<W> window = existing ? existing : make();
    // The cast gives null for a missing window as well as for one that cannot be shown, and the
    // latter is still returned.
    if (auto *showable = dynamic_cast<UnitWindowShow *>(window.get()))
        showable->show();
    return window;
}

} // namespace

UnitWindowService::UnitWindowService(QUrl supportPage, std::function<void(const QUrl &)> openUrl)
    : mSupportPage(std::move(supportPage)), mOpenUrl(std::move(openUrl))
{
}

std::shared_ptr<UnitWindow> UnitWindowService::GetInfo(Glintar &unit)
{
    return showOrMake<UnitWindow>(unit.GetInfoWindow(), [&]() -> std::shared_ptr<UnitWindow> {
        return mFactory ? mFactory->makeInfoWindow(unit) : nullptr;
    });
}

std::shared_ptr<UnitConsole> UnitWindowService::OpenConsole(Glintar &unit)
{
    return showOrMake<UnitConsole>(unit.myConsoleWindow(), [&]() -> std::shared_ptr<UnitConsole> {
        return mFactory ? mFactory->makeConsoleWindow(unit) : nullptr;
    });
}

void UnitWindowService::OpenRenameWindow(Glintar &unit)
{
    if (!mFactory)
        return;
    mRenameWin = mFactory->makeRenameWindow(unit);
    if (!mRenameWin.window)
        return;
    mRenameWin.window->show();
    if (QLineEdit *field = mRenameWin.NameField) {
        // The name is shown as typed text, never interpreted.
        field->setText(unit.identity().name);
        // Selected after the text is set, so that typing replaces the whole name.
        field->selectAll();
        field->setFocus(Qt::OtherFocusReason);
    }
}

void UnitWindowService::GetUpdates()
{
    if (mOpenUrl)
        mOpenUrl(mSupportPage);
    else
        QDesktopServices::openUrl(mSupportPage);
}
