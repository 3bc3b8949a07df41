#include "GlintarControl.h"

#include "GlintarVersion.h"
#include "app/FileTypes.h"
#include "bugreport/BugReporterConfiguration.h"
#include "bugreport/BugReporterCrashHandler.h"
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "mainwindow/AppDesktopQt.h"
#include "mainwindow/GlintarApplication.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageBoxAskUser.h"
#include "panel/MenuContainer.h"
#include "panel/MenuIcons.h"
#include "platform/crash/CaughtException.h"
#include "platform/crash/TerminationSignal.h"
#include "platform/folders/UserFolders.h"
#include "update/UpdaterEngine.h"
#include "update/window/ReleaseNotesPreparer.h"
#include "update/window/UpdaterSetup.h"

GlintarControlEnvironment GlintarControlEnvironment::forThisMachine(const UserFolders::ChosenFolder &runtime)
{
    GlintarControlEnvironment env;
    env.app = AppEnvironment::forThisMachine(runtime);
    env.reporter = BugReporterEnvironment::forThisMachine();
    env.updater = UpdaterSetup::forThisMachine();
    env.framewick = FramewickIPC::Environment::forThisMachine(env.app.resourcesFolder);
    return env;
}

GlintarControl::GlintarControl(GlintarControlEnvironment environment)
    : mMainWindowEnv(environment.mainWindow), mUnitWindows(QUrl(App::kSupportPage)),
      mApp(appEnvironment(environment)), mKBootTool(FirmwareSetup::makeKBootTool(mApp)),
      mFirmware(mApp, mKBootTool)
{
}

std::shared_ptr<UpdaterEngine::Engine> GlintarControl::makeUpdater(UpdaterEngine::Environment environment)
{
    if (!environment.releaseNotes) {
        mReleaseNotes = std::make_shared<ReleaseNotesPreparer>();
        environment.releaseNotes = mReleaseNotes;
    }
    return std::make_shared<UpdaterEngine::Engine>(std::move(environment));
}

AppEnvironment GlintarControl::appEnvironment(GlintarControlEnvironment &environment)
{
    AppEnvironment env = std::move(environment.app);
    env.units = &mUnits;
    // App links no widgets: its message boxes and desktop come from the main window's library.
    if (!env.ask)
        env.ask = std::make_shared<MessageBoxAskUser>();
    if (!env.desktop)
        env.desktop = std::make_shared<AppDesktopQt>();
    // The bug reporter sits above App in the link order; its reports name App's run time and
    // units.
    // One memory of the last folder for every file dialog of the program.
    mFileDialogs.setDialogFolder(mDialogFolder);
    if (!env.bugReporter) {
        BugReporterEnvironment reporter = std::move(environment.reporter);
        reporter.dialogFolder = mDialogFolder;
        reporter.customData = [this] { return BugReporterConfiguration::GetCustomData(mRunning); };
        env.bugReporter = std::make_shared<BugReporterCrashHandler>(std::move(reporter));
    }
    if (!env.updater)
        env.updater = makeUpdater(std::move(environment.updater));
    if (!env.menuIconsInit)
        env.menuIconsInit = [] { MenuIcons::Init(); };
    mUnits.setFileDialogs(&mFileDialogs);

    // The companion link: Framewick from the resources folder, stopped with App at the latest.
    if (!env.companion) {
        FramewickIPC::Environment framewick = std::move(environment.framewick);
        if (framewick.executable.isEmpty())
            framewick.executable = FramewickIPC::executableIn(env.resourcesFolder);
        framewick.units = &mUnits;
        framewick.ask = env.ask;
        mFramewick = std::make_shared<FramewickIPC>(std::move(framewick));
        env.companion = mFramewick;
        mUnits.setCompanion(mFramewick.get());
    }

    // Made by Event_Open, once App and the bootloader tool exist.
    if (!env.makeMainWindow) {
        env.makeMainWindow = [this](App &app) {
            MainWindowEnvironment windowEnv = mMainWindowEnv;
            if (!windowEnv.kbootTool)
                windowEnv.kbootTool = FirmwareSetup::manualProgrammer(mKBootTool);
            auto window = std::make_unique<MainWindow>(app, std::move(windowEnv));
            mMainWindow = window.get();
            mFileDialogs.setParentWindow(window.get());
            return window;
        };
    }
    mPanels.setPlacement([this](MenuContainer &view, Glintar &) {
        if (mMainWindow)
            mMainWindow->EmbedPanel(&view);
    });

    // The secondary windows reach App through these, once it is whole.
    WindowsEnvironment windows;
    windows.isQuitting = [this] { return mRunning && mRunning->isQuitting(); };
    windows.companion = env.companion;
    windows.cacheFolder = [this] { return mRunning ? mRunning->cacheFolderItem : QString(); };
    windows.updateGLList = [this] {
        if (mRunning)
            mRunning->UpdateGLList();
    };
    windows.resourcesFolder = env.resourcesFolder;
    windows.shortVersion = QString::fromLatin1(GlintarVersion::kShortVersion);
    windows.nonReleaseVersion = GlintarVersion::kBuild;
    windows.stageCode = env.stageCode;
    mWindows = std::make_shared<SecondaryWindows>(std::move(windows));
    if (!env.windows)
        env.windows = mWindows;
    mUnitWindows.setFactory(mWindows.get());
    return env;
}

GlintarControl::Started GlintarControl::start(const QStringList &documents)
{
    try {
        if (!mApp.Event_Open())
            return Started::Refused;
        mApp.OpenDocuments(documents);
    } catch (...) {
        if (!mApp.Event_UnhandledException(CaughtException::fromCurrentException()))
            throw;
        return Started::Failed;
    }
    return Started::Running;
}

int runGlintarControl(int argc, char *argv[])
{
    UserFolders::pointQtSettingsAtConfigHome();
    const UserFolders::ChosenFolder runtime = UserFolders::pointQtAtRuntimeFolder();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    GlintarApplication qtApp(argc, argv);
    // The program is named before anything is built: its log lines and its resources folder.
    // The log threshold is set as early: building the environment logs already (a relative XDG
    // folder that is ignored).
    QApplication::setApplicationName(App::kProgramName);
    VorloCore::programName = App::kProgramName;
    VorloCore::logLevel = App::logLevelFor(App::buildStageCode());
    QApplication::setApplicationVersion(QString::fromLatin1(GlintarVersion::kLongVersion));
    FileTypes::_InitFileTypes();

    GlintarControl control(GlintarControlEnvironment::forThisMachine(runtime));
    qtApp.setApp(&control.app());
    // What waits for the disk is written before SIGTERM ends the program.
    if (!TerminationSignal::endThroughTheEventLoop([] { PrefManager::WritePending(); }))
        VorloCore::Log(
            VorloCore::kError,
            QStringLiteral(
                "SIGTERM could not be hooked: it ends the program before its preferences are written."));
    // The documents the shell hands over are the positional arguments.
    QStringList documents = QCoreApplication::arguments();
    documents.removeFirst();
    switch (control.start(documents)) {
    case GlintarControl::Started::Refused:
        return 0; // quit() would do nothing before exec()
    case GlintarControl::Started::Failed:
        return 1;
    case GlintarControl::Started::Running:
        break;
    }
    return qtApp.exec();
}
