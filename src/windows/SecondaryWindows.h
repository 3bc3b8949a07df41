#pragma once
// Where the application and its units get their secondary windows: the About and preferences
// windows for App, and each unit's information, console and rename windows.

#include "app/AppWindowHost.h"
#include "app/CompanionLinkHost.h"
#include "panel/UnitWindowService.h"
#include "windows/WindowsEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class PreferenceWindow;

class SecondaryWindows : public AppWindowHost, public UnitWindowFactory {
public:
    explicit SecondaryWindows(WindowsEnvironment environment);

    // A new About window, deleted on close.
    [[nodiscard]] QWidget *makeAboutWindow() override;
    // A new preferences window (App keeps it for the run).
    [[nodiscard]] QWidget *makePreferenceWindow() override;
    // Opens the page in the default browser.
    void openUrl(const QUrl &url) override;

    [[nodiscard]] std::shared_ptr<UnitWindow> makeInfoWindow(Glintar &unit) override;
    [[nodiscard]] std::shared_ptr<UnitConsole> makeConsoleWindow(Glintar &unit) override;
    [[nodiscard]] RenameWindowHandle makeRenameWindow(Glintar &unit) override;

private:
    WindowsEnvironment mEnv;
};
