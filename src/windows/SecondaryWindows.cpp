#include "windows/SecondaryWindows.h"

#include "device/Glintar.h"
#include "widgets/blocks/ValueTextField.h"
#include "windows/AboutWindow.h"
#include "windows/ConsoleWindow.h"
#include "windows/InfoWindow.h"
#include "windows/PreferenceWindow.h"
#include "windows/RenameWindow.h"
#include "windows/WindowCentring.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {

void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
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
            WindowCentring::centreOverFrontWindow(window.get());
        }
        bringUp(window.get());
    }
    std::unique_ptr<InfoWindow> window;
    bool placed = false;
};

// The unit's console, centred over the window in front when it is first shown; after that it
// keeps the place (and size) the user gave it.
class ConsoleWindowHandle final : public UnitConsole, public UnitWindowShow {
public:
    explicit ConsoleWindowHandle(std::unique_ptr<ConsoleWindow> console) : window(std::move(console)) {}
    void close() override { window->close(); }
    void show() override
    {
        if (!placed) {
            placed = true;
            WindowCentring::centreOverFrontWindow(window.get());
        }
        bringUp(window.get());
    }
    void ReceiveData(const QByteArray &packet) override { window->ReceiveData(packet); }
    std::unique_ptr<ConsoleWindow> window;
    bool placed = false;
};

} // namespace

SecondaryWindows::SecondaryWindows(WindowsEnvironment environment) : mEnv(std::move(environment)) {}

QWidget *SecondaryWindows::makeAboutWindow()
{
    auto *window =
        new AboutWindow(mEnv.shortVersion, mEnv.nonReleaseVersion, mEnv.stageCode, mEnv.resourcesFolder);
    WindowCentring::centreOnMainScreen(window);
    return window;
}

QWidget *SecondaryWindows::makePreferenceWindow()
{
    auto *window = new PreferenceWindow(mEnv);
    // Made on its first showing (App shows it next), over the window the command came from;
    // hidden and shown again later, it keeps its place.
    WindowCentring::centreOverFrontWindow(window);
    return window;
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
    WindowCentring::centreOverFrontWindow(window);
    return {window, window->NameField};
}
