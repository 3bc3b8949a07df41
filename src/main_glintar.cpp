#include "GlintarVersion.h"
#include "app/App.h"
#include "app/DeviceFileDialogsQt.h"
#include "app/FileTypes.h"
#include "app/GlintarApplication.h"
#include "mainwindow/MainWindow.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/MenuContainer.h"
#include "panel/MenuIcons.h"

#include <exception>
#include <typeinfo>

int main(int argc, char *argv[])
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    GlintarApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glintar Control"));
    QApplication::setApplicationVersion(QString::fromLatin1(GlintarVersion::kLongVersion));
    FileTypes::_InitFileTypes();

    AppEnvironment environment = AppEnvironment::forThisMachine();
    DeviceFileDialogsQt fileDialogs;
    DeviceFileDialogs::install(&fileDialogs);
    struct Uninstall {
        ~Uninstall() { DeviceFileDialogs::install(nullptr); }
    } uninstall;
    environment.menuIconsInit = [] { MenuIcons::Init(); };
    MainWindow *mainWindow = nullptr;
    environment.makeMainWindow = [&fileDialogs, &mainWindow](App &app) {
        auto window = std::make_unique<MainWindow>(app);
        mainWindow = window.get();
        fileDialogs.setParentWindow(window.get());
        return window;
    };
    App app(std::move(environment));

    // Each unit's panel sits in the main window, right of the device list.
    GlintarPanelBuilder panels;
    panels.setPlacement([&mainWindow](MenuContainer &view, Glintar &) {
        if (mainWindow)
            mainWindow->EmbedPanel(&view);
    });
    UnitServices::setPanel(&panels);
    struct UninstallPanels {
        ~UninstallPanels() { UnitServices::setPanel(nullptr); }
    } uninstallPanels;

    // Start-up runs outside the event loop: an exception here goes the same way as one from an
    // event handler.
    try {
        if (!app.Event_Open())
            return 0; // refused: a second copy; quit() would do nothing before exec()
        // The documents the shell hands over (the positional arguments), after start-up.
        QStringList documents = QCoreApplication::arguments();
        documents.removeFirst();
        app.OpenDocuments(documents);
    } catch (const std::exception &e) {
        if (!app.Event_UnhandledException(QString::fromLatin1(typeid(e).name()), QString::fromUtf8(e.what())))
            throw;
        return 1;
    }
    return qtApp.exec();
}
