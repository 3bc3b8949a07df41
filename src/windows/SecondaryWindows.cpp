#include "windows/SecondaryWindows.h"

#include "core/gui/PrefManagerWindows.h"
#include "core/gui/WindowExtensions.h"
#include "device/Glintar.h"
#include "widgets/blocks/ValueTextField.h"
#include "windows/AboutWindow.h"
#include "windows/ConsoleWindow.h"
#include "windows/InfoWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/RenameWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

namespace {

void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The window a new window is placed over: the one in front, where the command came from; while
// the program is not the active one, its main window.
QWidget *frontWindow(const QWidget *window)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != window)
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

// Centred over the window in front, before it is shown and once more when the window manager has
// framed it (its frame may differ from the one it was measured with). Without a window in front,
// the window manager places it.
void centreOverFrontWindow(QWidget *window)
{
    QPointer<QWidget> parent = frontWindow(window);
    if (!parent)
        return;
    WindowExtensions::CentreOver(window, parent);
    PrefManager::WhenFramed(window, [window, parent] {
        if (parent)
            WindowExtensions::CentreOver(window, parent);
    });
}

// The unit keeps its information window through this handle; the window goes with it. It is
// centred over the window in front when it is first shown, and keeps its place after that.
class InfoWindowHandle final : public UnitWindow, public UnitWindowShow {
public:
    explicit InfoWindowHandle(std::unique_ptr<InfoWindow> info) : window(std::move(info)) {}
    void close() override { window->close(); }
    void show() override
    {
        if (!placed) {
            placed = true;
            // Its fields, and with them its height (no module box: the short window), are set
            // before it is measured: set on activation only, they could shrink it after it was
            // centred, leaving it high.
            window->Event_Activate();
            centreOverFrontWindow(window.get());
        }
        bringUp(window.get());
    }
    std::unique_ptr<InfoWindow> window;
    bool placed = false;
};

class ConsoleWindowHandle final : public UnitConsole, public UnitWindowShow {
public:
    explicit ConsoleWindowHandle(std::unique_ptr<ConsoleWindow> console) : window(std::move(console)) {}
    void close() override { window->close(); }
    void show() override { bringUp(window.get()); }
    void ReceiveData(const QByteArray &packet) override { window->ReceiveData(packet); }
    std::unique_ptr<ConsoleWindow> window;
};

} // namespace

SecondaryWindows::SecondaryWindows(WindowsEnvironment environment) : mEnv(std::move(environment)) {}

QWidget *SecondaryWindows::makeAboutWindow()
{
    return new AboutWindow(mEnv.shortVersion, mEnv.nonReleaseVersion, mEnv.stageCode, mEnv.resourcesFolder);
}

QWidget *SecondaryWindows::makePreferenceWindow()
{
    return new PreferenceWindow(mEnv);
}

void SecondaryWindows::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

std::shared_ptr<UnitWindow> SecondaryWindows::makeInfoWindow(Glintar &unit)
{
    auto window = std::make_unique<InfoWindow>(mEnv.isQuitting);
    // The owner is set before the window can first become active.
    window->setOwner(unit.shared_from_this());
    return std::make_shared<InfoWindowHandle>(std::move(window));
}

std::shared_ptr<UnitConsole> SecondaryWindows::makeConsoleWindow(Glintar &unit)
{
    auto window = std::make_unique<ConsoleWindow>(mEnv.isQuitting);
    window->setOwner(unit.shared_from_this());
    return std::make_shared<ConsoleWindowHandle>(std::move(window));
}

RenameWindowHandle SecondaryWindows::makeRenameWindow(Glintar &unit)
{
    auto *window = new RenameWindow(QApplication::activeWindow());
    window->setOwner(unit.shared_from_this());
    // Placed by us: QDialog's own placement guesses the frame and lands a title bar off.
    centreOverFrontWindow(window);
    return {window, window->NameField};
}
