/*
 * Brings the application up and down and passes on what the units ask of the screen. The
 * constructor completes the environment, makes App the units' host and connects the activation and
 * session signals; Event_Open then does the start-up proper, from the check for another copy to
 * the timer that drives USBCommManager. Units call back through the host methods, which reach the
 * main window through mainWin or findMenuItem and do nothing while it is missing. Shutdown has its
 * own order in Quit and in the destructor, where the units go while App is still their host.
 */
#include "app/App.h"
#include "device/UnitItems.h"

#include "app/AppDefaults.h"
#include "app/AppFolders.h"
#include "app/FileTypes.h"
#include "app/PreferenceWindowView.h"
#include "core/VorloCore.h"
#include "device/GLCUSBCommTimer.h"
#include "device/Glintar.h"
#include "platform/hid/HidapiBackend.h"
#include "platform/process/ProcProcessList.h"

#include <GlintarVersion.h>

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>
#include <stdexcept>

namespace {
// The program's preferences file: the maker's and the program's name, reverse-domain style.
const QString kPrefsIdentifier = QStringLiteral("com.corvanebroadcast.glintarcontrol");
// Also what timerPeriod() reports while no timer exists, as in a run with startTimer off.
constexpr int kTimerPeriodMs = 2;
} // namespace

const QString App::kSupportPage = QStringLiteral("https://www.corvanebroadcast.com/support/");
const QString App::kLumisnapPage = QStringLiteral("https://www.corvanebroadcast.com/lumisnap/");
const QString App::kProgramName = QStringLiteral("Glintar Control");
const QString App::kRefusalText =
    QStringLiteral("Sorry, Glintar Control can't launch,  another instance is already running.");

AppEnvironment AppEnvironment::forThisMachine(const UserFolders::ChosenFolder &runtime)
{
    AppEnvironment env;
    env.hid = std::make_shared<Hid::HidapiBackend>();
    env.processes = std::make_shared<Process::ProcProcessList>();
    env.prefs = std::make_shared<CorePreferences>();
    env.lockPlace = SingleInstance::defaultLockPlace(runtime);
    env.dataBase = AppFolders::defaultBase();
    env.supportBase = AppFolders::defaultBase();
    // applicationDirPath() needs the application object to find the executable, so its absence is
    // an error here rather than a wrong resources folder later.
    if (!QCoreApplication::instance())
        throw std::logic_error("AppEnvironment::forThisMachine: no application object");
    env.resourcesFolder = App::resourcesFolderFor(QCoreApplication::applicationDirPath());
    env.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    env.clockMs = [] {
        // Started by the first call and shared by every environment made here, so the first
        // reading is about 0. Only differences between readings mean anything.
        static QElapsedTimer since = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return since.elapsed();
    };
    env.stageCode = App::buildStageCode();
    return env;
}

// mInstanceLock reads the lock place from mEnv, not from the parameter, which has been moved from
// by then. This relies on mEnv being declared before mInstanceLock in the class.
App::App(AppEnvironment environment, QObject *parent)
    : QObject(parent), mEnv(std::move(environment)), mInstanceLock(mEnv.lockPlace)
{
    if (!mEnv.ask)
        mEnv.ask = AppDefaults::ask();
    // Event_Activate, showWindow and others use the desktop without a null check, so it has to be
    // filled here.
    if (!mEnv.desktop)
        mEnv.desktop = AppDefaults::desktop();
    if (!mEnv.companion)
        mEnv.companion = AppDefaults::companion();
    if (!mEnv.bugReporter)
        mEnv.bugReporter = AppDefaults::bugReporter();
    if (!mEnv.updater)
        mEnv.updater = AppDefaults::updater();
    if (!mEnv.windows)
        mEnv.windows = AppDefaults::windows();
    if (mEnv.units) {
        mUnits = mEnv.units;
    } else {
        mOwnUnits = std::make_unique<UnitContext>();
        mUnits = mOwnUnits.get();
    }
    mUnits->setHost(this);
    // The cast gives nullptr under a plain QCoreApplication or with no application object; App
    // then gets no activation or session signals.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Every state but active counts as a deactivation: inactive, hidden and suspended
            // alike.
            if (state == Qt::ApplicationActive)
                Event_Activate();
            else
                Event_Deactivate();
        });
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            // Called for its effects, stopping discovery and the companion. It returns false, so
            // the session's end is not cancelled.
            if (Event_CancelClose())
                manager.cancel();
        });
    }
}

App::~App()
{
    // The timer goes first, so that no tick runs over a registry being emptied. The main window
    // follows the units, which may still report to it as they close.
    mUsbCommTimer.reset();
    mSelectedGL.reset();
    mConnected.clear();
    mReleasedUnits.clear();
    mainWin.reset();
    // The context can outlive this App and may have been given another host since; that one must
    // stay.
    if (mUnits->hostIs(this))
        mUnits->setHost(nullptr);
}

QString App::resourcesFolderFor(const QString &programFolder)
{
    return VorloCore::ResourcesFolderFor(programFolder, kProgramName);
}

qint64 App::nowMs() const
{
    return mEnv.clockMs ? mEnv.clockMs() : 0;
}

int App::timerPeriod() const
{
    return mUsbCommTimer ? mUsbCommTimer->period() : kTimerPeriodMs;
}

int App::logLevelFor(int stageCode)
{
    return stageCode == 3 ? VorloCore::kError : VorloCore::kInfo;
}

int App::buildStageCode()
{
    return GlintarVersion::kIsRelease ? 3 : 1;
}

QString App::updateFeedAddress(int stageCode)
{
    // Only code 3 gets the release feed. For example, the 1 that buildStageCode() gives a
    // pre-release build leads to the beta feed.
    return QString::fromUtf8(GlintarVersion::kUpdateHost) +
           (stageCode == 3 ? QStringLiteral("/glintar-control/appcast-linux64.xml")
                           : QStringLiteral("/glintar-control/appcast-linux64-beta.xml"));
}

bool App::Event_Open()
{
    mOpened = true;
    // Wall-clock seconds with the milliseconds as a fraction: 1700000000250 ms becomes
    // 1700000000.25.
    mStartTime = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (mEnv.bugReporter)
        mEnv.bugReporter->init();
    VorloCore::programName = kProgramName;
    // Follows the environment's stage code, which a caller may set differently from the build's
    // own.
    VorloCore::logLevel = logLevelFor(mEnv.stageCode);
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("App.Open()"));

    if (!SafeToRun()) {
        // The first copy is left alone: no companion to stop, no unit to close, no folder,
        // no preferences. main() returns once the message is acknowledged.
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop, kRefusalText);
        return false;
    }

    SetupApplicationFolders();
    // The constructor has no default for the preferences, so the environment must bring them. They
    // are set up before the companion, which is handed them next.
    mEnv.prefs->InitPrefs(kPrefsIdentifier);
    if (mEnv.companion)
        mEnv.companion->Init(*mEnv.prefs);
    if (mEnv.menuIconsInit)
        mEnv.menuIconsInit();
    if (mEnv.windowMenuSetRoot)
        mEnv.windowMenuSetRoot();
    // mainWin is set only when the factory returns, so list updates and menu lookups made while it
    // runs find no window. The separator lookup below needs it in place.
    if (mEnv.makeMainWindow)
        mainWin = mEnv.makeMainWindow(*this);
    if (mEnv.updater)
        mEnv.updater->Init(updateFeedAddress(mEnv.stageCode), QString());
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setQuitOnLastWindowClosed(true);
    if (QAction *separator = findMenuItem(QStringLiteral("AppleMenuSep1")))
        separator->setVisible(false);

    // Any letter case of "True" will do; every other text leaves the simulated units out.
    if (mEnv.prefs->GetPref(QStringLiteral("LoadSimulatedOnOpen"))
            .compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        LoadBundledSimGlintars();
        UpdateGLList();
    }

    // Last, so that the first tick finds the folders, the preferences and the main window ready.
    if (mEnv.startTimer)
        mUsbCommTimer = std::make_unique<GLCUSBCommTimer>(kTimerPeriodMs, [this] { USBCommManager(); });
    return true;
}

bool App::SafeToRun()
{
    // The process list is asked first, so the lock is not tried once another copy has been seen.
    // Without a list the lock alone decides.
    if (mEnv.processes && !SingleInstance::SafeToRun(*mEnv.processes))
        return false;
    // A copy started under another executable name still holds the lock.
    return mInstanceLock.acquire();
}

void App::SetupApplicationFolders()
{
    const AppFolderSet folders = AppFolders::SetupApplicationFolders(mEnv.dataBase, mEnv.supportBase);
    supportFolder = folders.supportFolder;
    // The units read this path through cacheFolder(); it is empty until this step has run.
    cacheFolderItem = folders.cacheFolderItem;
}

void App::Event_Activate()
{
    mEnv.desktop->setActive(true);
    VorloCore::Log(VorloCore::kInfo, QStringLiteral("App.Activate()"));
}

void App::Event_Deactivate()
{
    mEnv.desktop->setActive(false);
}

bool App::Event_CancelClose()
{
    GLDetectionDisable();
    if (mEnv.companion)
        mEnv.companion->QuitFramewick();
    return false;
}

bool App::Event_UnhandledException(const CaughtException &exception)
{
    if (!mEnv.bugReporter)
        return false;
    return mEnv.bugReporter->UnhandledException(exception);
}

void App::Quit()
{
    // Set before anything closes, so that windows asking isQuitting() during the teardown get the
    // right answer.
    mQuitting = true;
    // Off before the list is emptied, so that discovery does not bring back units that are being
    // closed.
    GLDetectionDisable();
    if (mEnv.companion)
        mEnv.companion->QuitFramewick();
    DestroyGLList();
    // Only tells the event loop to end: the callers up the stack still run to their end, now with
    // no units listed.
    QCoreApplication::quit();
}

QAction *App::findMenuItem(const QString &name) const
{
    if (!mainWin || !mainWin->window())
        return nullptr;
    // Searches all levels below the window by object name. A name that is not there gives nullptr,
    // which callers must check.
    return mainWin->window()->findChild<QAction *>(name);
}

// --- UnitHost ---------------------------------------------------------------------------------

void App::UpdateGLList()
{
    if (mainWin)
        mainWin->UpdateGLList();
}

void App::UpdateGLListItem(Glintar &unit)
{
    if (mainWin)
        mainWin->UpdateGLListItem(unit);
}

void App::RemoveGLListItem(Glintar &unit)
{
    if (mainWin)
        mainWin->RemoveGLListItem(unit);
}

void App::EnableToolItem(const QString &name, bool enabled)
{
    if (mainWin)
        mainWin->EnableToolItem(name, enabled);
}

void App::EnableMenuItem(const QString &name, bool enabled)
{
    if (QAction *item = findMenuItem(name))
        item->setEnabled(enabled);
}

void App::SetScreenSelectCaption(const QString &caption)
{
    // Sets the tool item and the menu item together; the two methods after this one change one of
    // them each.
    setShowFramewickCaptions(caption);
}

void App::SetScreenSelectToolCaption(const QString &caption)
{
    if (mainWin)
        mainWin->SetToolItemCaption(UnitItems::kScreenSelect, caption);
}

void App::SetShowFramewickMenuText(const QString &text)
{
    if (QAction *item = findMenuItem(UnitItems::kShowFramewick))
        item->setText(text);
}

void App::ShowSelectionPreferences()
{
    // prefWin is a QPointer and turns null when the window is deleted, so a closed and deleted
    // window is made anew and a living one is reused.
    if (!prefWin && mEnv.windows)
        prefWin = mEnv.windows->makePreferenceWindow();
    if (!prefWin) {
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("No preferences window to show the Selection page."));
        return;
    }
    mEnv.desktop->showWindow(prefWin);
    // The Selection page: index 1 of the preferences toolbar ("ScreenSelectionPrefsTB").
    if (auto *view = dynamic_cast<PreferenceWindowView *>(prefWin.data()))
        view->ShowPrefSection(1);
    mEnv.desktop->repaintWindow(prefWin);
    mEnv.desktop->bringToFront(prefWin);
}

void App::showWindow(QObject *window)
{
    mEnv.desktop->showWindow(window);
    mEnv.desktop->bringToFront(window);
}

void App::setShowFramewickCaptions(const QString &caption)
{
    if (mainWin)
        mainWin->SetToolItemCaption(UnitItems::kScreenSelect, caption);
    if (QAction *item = findMenuItem(UnitItems::kShowFramewick))
        item->setText(caption);
}

bool App::isSelected(const Glintar &unit) const
{
    // Compares addresses, so a second unit with the same ID does not count as selected, and with
    // no selection the answer is false for every unit.
    return mSelectedGL.get() == &unit;
}
