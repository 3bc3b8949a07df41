#pragma once
// Glintar Control's start-up object: it makes every part of the program, wires them to each
// other and owns them. The members are made in the order they need each other and go in the
// reverse order; the units' services outlive App, which closes the units when it goes. main
// runs it through runGlintarControl; tests start the same object with their doubles in the
// environment.

#include "app/App.h"
#include "bugreport/BugReporterEnvironment.h"
#include "companion_link/FramewickIPC.h"
#include "core/Lent.h"
#include "firmware/KBootTool.h"
#include "firmware/window/FirmwareSetup.h"
#include "mainwindow/DeviceFileDialogsQt.h"
#include "mainwindow/MainWindowEnvironment.h"
#include "panel/GlintarPanelBuilder.h"
#include "panel/UnitWindowService.h"
#include "update/UpdaterEnvironment.h"
#include "windows/SecondaryWindows.h"

#include <QStringList>
#include <memory>
#include <optional>

class MainWindow;
class ReleaseNotesPreparer;

// What the program is started with. Each of App's neighbours above it (message boxes, desktop,
// companion link, bug reporter, updater, application windows, main window) that `app` leaves
// empty is made here for real, from the environment given for it; one that is set (a test's
// double) is used as it is. `app.units` is ignored: the units' services are the object's own.
struct GlintarControlEnvironment {
    AppEnvironment app;
    // The bug reporter's, when app.bugReporter is empty.
    BugReporterEnvironment reporter;
    // The update engine's, when app.updater is empty.
    UpdaterEngine::Environment updater;
    // The companion link's, when app.companion is empty; its executable defaults to the one
    // FramewickIPC::executableIn finds for app.resourcesFolder.
    FramewickIPC::Environment framewick;
    // The main window's; an empty kbootTool is the real bootloader tool.
    MainWindowEnvironment mainWindow;

    // The real one: every part for real on this machine; runtime is the user's runtime folder
    // (AppEnvironment::forThisMachine).
    [[nodiscard]] static GlintarControlEnvironment forThisMachine(const UserFolders::ChosenFolder &runtime);
};

class GlintarControl {
public:
    // Makes and wires everything; starts nothing (start() does).
    explicit GlintarControl(GlintarControlEnvironment environment);
    GlintarControl(const GlintarControl &) = delete;
    GlintarControl &operator=(const GlintarControl &) = delete;

    enum class Started {
        Running, // the event loop may run
        Refused, // another copy runs: the refusal was shown, the program ends with 0
        Failed,  // an exception went to the bug reporter: the program ends with 1
    };
    // App's start-up (Event_Open), then the documents the shell handed over. Runs outside the
    // event loop, so an exception here goes the way of one from an event handler; one the bug
    // reporter does not take is thrown on.
    [[nodiscard]] Started start(const QStringList &documents);

    [[nodiscard]] App &app() { return mApp; }
    // The main window once start() made it; nullptr before and after App's.
    [[nodiscard]] MainWindow *mainWindow() const { return mMainWindow; }
    [[nodiscard]] UnitContext &units() { return mUnits; }

private:
    [[nodiscard]] AppEnvironment appEnvironment(GlintarControlEnvironment &environment);
    // The update engine, with the program's release-notes preparer where the environment has
    // none.
    [[nodiscard]] std::shared_ptr<UpdaterEngine::Engine> makeUpdater(UpdaterEngine::Environment environment);

    // The units' services; every unit is gone before them.
    UnitContext mUnits;
    // Where every file dialog of the program starts: the units' and the bug report's.
    std::shared_ptr<DialogFolder> mDialogFolder = std::make_shared<DialogFolder>();
    // What makes the update window's release notes ready, on a thread of its own.
    std::shared_ptr<ReleaseNotesPreparer> mReleaseNotes;
    DeviceFileDialogsQt mFileDialogs;
    MainWindowEnvironment mMainWindowEnv;
    MainWindow *mMainWindow = nullptr;
    // Each unit's panel sits in the main window, right of the device list.
    GlintarPanelBuilder mPanels;
    std::shared_ptr<FramewickIPC> mFramewick;
    std::shared_ptr<SecondaryWindows> mWindows;
    UnitWindowService mUnitWindows;
    // The App while it is whole: the bug reporter's report and the windows read it; empty while
    // App goes, so a report made then reads no half-gone App.
    App *mRunning = nullptr;
    App mApp;
    std::shared_ptr<KBootTool> mKBootTool;
    // The firmware update, set as the units' FirmwareHost.
    FirmwareSetup mFirmware;
    // Lent once the rest is made, and taken back first, before App closes its units: those see
    // the default panel and windows then, and a report made meanwhile names no App.
    Lent<PanelBuilder> mPanelsLent{mPanels, [this](PanelBuilder *panels) { mUnits.setPanel(panels); }};
    Lent<WindowHost> mWindowsLent{mUnitWindows, [this](WindowHost *windows) { mUnits.setWindows(windows); }};
    Lent<App> mAppLent{mApp, [this](App *app) { mRunning = app; }};
};

// The program: the Qt application, the start-up object, the event loop. Returns the exit code.
int runGlintarControl(int argc, char *argv[]);
