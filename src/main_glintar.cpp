#include "GlintarVersion.h"
#include "app/App.h"
#include "app/FileTypes.h"
#include "bugreport/BugReporterConfiguration.h"
#include "bugreport/BugReporterCrashSeam.h"
#include "companion_link/FramewickIPC.h"
#include "firmware/window/FirmwareSetup.h"
#include "mainwindow/AppDesktopQt.h"
#include "mainwindow/DeviceFileDialogsQt.h"
#include "mainwindow/GlintarApplication.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageBoxAskUser.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuContainer.h"
#include "panel/MenuIcons.h"
#include "panel/UnitWindowService.h"
#include "platform/crash/CaughtException.h"
#include "update/UpdaterEngine.h"
#include "update/window/UpdaterSetup.h"
#include "windows/SecondaryWindows.h"

#include <GlintarVersion.h>

int main(int argc, char *argv[])
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    GlintarApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glintar Control"));
    QApplication::setApplicationVersion(QString::fromLatin1(GlintarVersion::kLongVersion));
    FileTypes::_InitFileTypes();

    // The services every unit is created with; each is set below once it exists, and all of them
    // outlive the units (App clears its units before it goes).
    UnitContext units;
    AppEnvironment environment = AppEnvironment::forThisMachine();
    environment.units = &units;
    // App links no widgets: its message boxes and desktop come from the main window's library.
    environment.ask = std::make_shared<MessageBoxAskUser>();
    environment.desktop = std::make_shared<AppDesktopQt>();
    // The App, once it exists; the services made before it reach it through this.
    App *appRef = nullptr;
    // The bug reporter sits above App in the link order, so it is installed here; its reports
    // name App's run time and units.
    BugReporterServices reporterServices = BugReporterServices::forThisMachine();
    reporterServices.customData = [&appRef] { return BugReporterConfiguration::GetCustomData(appRef); };
    environment.bugReporter = std::make_shared<BugReporterCrashSeam>(std::move(reporterServices));
    environment.updater = std::make_shared<UpdaterEngine::Engine>(UpdaterSetup::forThisMachine());
    DeviceFileDialogsQt fileDialogs;
    units.setFileDialogs(&fileDialogs);
    environment.menuIconsInit = [] { MenuIcons::Init(); };
    // The companion link: Framewick from the resources folder, stopped with App at the latest.
    FramewickIPC::Environment framewickEnv = FramewickIPC::Environment::forThisMachine();
    framewickEnv.executable = FramewickIPC::executableIn(environment.resourcesFolder);
    framewickEnv.units = &units;
    const auto framewick = std::make_shared<FramewickIPC>(std::move(framewickEnv));
    environment.companion = framewick;
    units.setCompanion(framewick.get());
    MainWindow *mainWindow = nullptr;
    // Made once App exists (it reads App's registry), before Event_Open makes the main window.
    std::shared_ptr<KBootTool> kbootTool;
    environment.makeMainWindow = [&fileDialogs, &mainWindow, &kbootTool](App &app) {
        auto window = std::make_unique<MainWindow>(
            app, MainWindowServices{nullptr, FirmwareSetup::manualProgrammer(kbootTool), {}});
        mainWindow = window.get();
        fileDialogs.setParentWindow(window.get());
        return window;
    };
    // The secondary windows reach App through these, once it exists.
    SecondaryWindows::Services windowServices;
    windowServices.isQuitting = [&appRef] { return appRef && appRef->isQuitting(); };
    windowServices.companion = environment.companion;
    windowServices.cacheFolder = [&appRef] { return appRef ? appRef->cacheFolderItem : QString(); };
    windowServices.updateGLList = [&appRef] {
        if (appRef)
            appRef->UpdateGLList();
    };
    windowServices.resourcesFolder = environment.resourcesFolder;
    windowServices.shortVersion = QString::fromLatin1(GlintarVersion::kShortVersion);
    windowServices.nonReleaseVersion = GlintarVersion::kBuild;
    windowServices.stageCode = environment.stageCode;
    auto secondaryWindows = std::make_shared<SecondaryWindows>(windowServices);
    environment.windows = secondaryWindows;
    App app(std::move(environment));
    appRef = &app;
    // Cleared before App's destructor runs, so a report made while App goes reads no half-gone App.
    struct ForgetApp {
        App *&ref;
        ~ForgetApp() { ref = nullptr; }
    } forgetApp{appRef};
    qtApp.setApp(&app);
    kbootTool = FirmwareSetup::makeKBootTool(app);

    UnitWindowService unitWindows{QUrl(App::kSupportPage)};
    unitWindows.setFactory(secondaryWindows.get());
    units.setWindows(&unitWindows);
    // unitWindows and panels go before App: the units left then see the defaults.
    struct WindowsOut {
        UnitContext &units;
        ~WindowsOut() { units.setWindows(nullptr); }
    } windowsOut{units};
    // The firmware update, set as the units' FirmwareHost.
    FirmwareSetup firmware(app, kbootTool);

    // Each unit's panel sits in the main window, right of the device list.
    GlintarPanelBuilder panels;
    panels.setPlacement([&mainWindow](MenuContainer &view, Glintar &) {
        if (mainWindow)
            mainWindow->EmbedPanel(&view);
    });
    units.setPanel(&panels);
    struct PanelsOut {
        UnitContext &units;
        ~PanelsOut() { units.setPanel(nullptr); }
    } panelsOut{units};

    // Start-up runs outside the event loop: an exception here goes the same way as one from an
    // event handler.
    try {
        if (!app.Event_Open())
            return 0; // refused: a second copy; quit() would do nothing before exec()
        // The documents the shell hands over (the positional arguments), after start-up.
        QStringList documents = QCoreApplication::arguments();
        documents.removeFirst();
        app.OpenDocuments(documents);
    } catch (...) {
        if (!app.Event_UnhandledException(CaughtException::fromCurrentException()))
            throw;
        return 1;
    }
    return qtApp.exec();
}
