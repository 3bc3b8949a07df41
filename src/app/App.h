#pragma once
// The application object of Glintar Control: beside the Qt application object, it holds the registry of
// units, the selected unit, the main window, the polling timer and the application folders, and
// runs start-up, the polling tick, discovery, the simulated units and the menu commands.
//
// One App exists while the program runs; main hands it to those who need it. Everything runs on
// the GUI thread. The neighbours App needs (windows and the desktop they sit on, message boxes,
// companion link, bug reporter, updater, preferences, HID, the process list) come in through
// AppEnvironment, so tests run App with emulated units, fixed answers, no timer and no display.

#include "app/AppDesktop.h"
#include "app/AppPreferences.h"
#include "app/AppWindowHost.h"
#include "app/AskUser.h"
#include "app/BugReporterHost.h"
#include "app/CompanionLinkHost.h"
#include "app/MainWindowHost.h"
#include "app/PollingTick.h"
#include "app/SingleInstance.h"
#include "app/UpdaterHost.h"
#include "device/UnitContext.h"
#include "platform/hid/HidBackend.h"
#include "platform/process/ProcessList.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Glintar;
class GLCUSBCommTimer;
class GLHID;
class QAction;

// Everything App reaches outside itself. AppEnvironment::forThisMachine() gives the real ones
// of App's own layer; the neighbours above it (message boxes, desktop, companion link, bug
// reporter, updater, windows) are given by the program's start-up. One left empty is filled
// with App's default (AppDefaults), which says in the log what is missing.
struct AppEnvironment {
    std::shared_ptr<Hid::HidBackend> hid;
    std::shared_ptr<const Process::ProcessList> processes;
    std::shared_ptr<AskUser> ask;
    std::shared_ptr<AppPreferences> prefs;
    std::shared_ptr<CompanionLinkHost> companion;
    std::shared_ptr<BugReporterHost> bugReporter;
    std::shared_ptr<UpdaterHost> updater;
    std::shared_ptr<AppWindowHost> windows;
    // The window system the windows sit on.
    std::shared_ptr<AppDesktop> desktop;
    // The services the units are created with; not owned, must outlive App. App puts itself in
    // as their host. nullptr: App keeps a context of its own (every other service the default).
    UnitContext *units = nullptr;
    // Makes and shows the main window (step 12 of start-up); empty: no window.
    std::function<std::unique_ptr<MainWindowHost>(class App &)> makeMainWindow;
    // Reads the menu-icon map (the panel layer's MenuIcons::Init).
    std::function<void()> menuIconsInit;
    // Gives the Window menu its root; empty while the main window sets it when it makes its
    // menu bar.
    std::function<void()> windowMenuSetRoot;
    SingleInstance::LockPlace lockPlace; // the single-instance lock file; no path: none
    QString dataBase;                    // base of the support folder
    QString supportBase;                 // base of the cache folder
    QString resourcesFolder;             // "Glintar Control Resources"
    // The 0.25 s pause of DestroyGLList (blocking, as the caller expects to be held up).
    std::function<void(int ms)> pause;
    // Monotonic milliseconds, for the retry delay of a device that will not open.
    std::function<qint64()> clockMs;
    // The stage code: 3 a final build, anything else a pre-release.
    int stageCode = 3;
    // Whether Event_Open creates the real 2 ms timer (tests drive the tick themselves).
    bool startTimer = true;

    // The real environment: hidapi, /proc, the preferences file, the user's folders, the
    // running executable's resources folder (resourcesFolderFor its folder); the lock in runtime,
    // the user's runtime folder as chosen before the application object was made
    // (UserFolders::pointQtAtRuntimeFolder). The neighbours above App are left empty. Throws
    // std::logic_error when there is no application object.
    static AppEnvironment forThisMachine(const UserFolders::ChosenFolder &runtime);
};

class App : public QObject, public UnitHost {
    Q_OBJECT

public:
    using GlintarPtr = std::shared_ptr<Glintar>;

    // The constructor does nothing else: start-up is Event_Open.
    explicit App(AppEnvironment environment, QObject *parent = nullptr);
    ~App() override;
    // The services the units this App creates are given (App is their host).
    [[nodiscard]] UnitContext &unitContext() { return *mUnits; }

    // --- start-up, activation, shutdown ---------------------------------------------------------

    // The 17 start-up steps. False when the start was refused (another copy runs): the refusal
    // was shown, nothing was created, and main() must return at once.
    bool Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    // The system asks to close: stop discovery and the companion; the close goes ahead (False).
    bool Event_CancelClose();
    // Hands an exception no handler caught to the bug reporter; True when handled. Reads no App
    // state, so any thread may call it: the reporter builds its report on the GUI thread.
    bool Event_UnhandledException(const CaughtException &exception);
    // A document opened with the program (a command-line path): a ".sim" becomes a unit.
    void Event_OpenDocument(const QString &file);
    // Stops discovery and the companion, closes every unit, quits the event loop.
    void Quit();

    // --- registry ---------------------------------------------------------------------------------

    void SelectGlintar(const GlintarPtr &unit);
    void RemoveGlintar(Glintar &unit) override;
    [[nodiscard]] GlintarPtr GetGLByID(const QString &id) const;
    void DestroyGLList();
    void RebuildList();
    // For bug reports: each unit's model number and software version, followed by a CR; a line
    // break of their own is shown as text, so that the CRs are the list's alone.
    [[nodiscard]] QString glListString() const;
    [[nodiscard]] double GetApplicationRunTime() const;
    [[nodiscard]] const std::vector<GlintarPtr> &connectedGlintars() const { return mConnected; }
    [[nodiscard]] GlintarPtr selectedGL() const { return mSelectedGL; }
    // The plain setter: stores the unit and does nothing else (the firmware update uses it).
    void setSelectedGL(const GlintarPtr &unit) { mSelectedGL = unit; }

    // --- discovery and the tick -------------------------------------------------------------------

    void GLDetectionDisable() { mGlDetectEnable = false; }
    void GLDetectionEnable() { mGlDetectEnable = true; }
    [[nodiscard]] bool detectionEnabled() const { return mGlDetectEnable; }
    void FindUnconnectedGlintars();
    void USBCommManager();
    [[nodiscard]] bool CheckPendingComms() const;
    [[nodiscard]] const PollingTick &pollingTick() const { return mTick; }
    // Ticks run since the App was made (for the timing figures).
    [[nodiscard]] qint64 tickCount() const { return mTicks; }
    // Period of the polling timer in milliseconds (2).
    [[nodiscard]] int timerPeriod() const;

    // --- simulated units --------------------------------------------------------------------------

    // Loads every visible "*.sim" of the resources folder's "SimFiles", in name order. A file
    // that fails is logged, its unit removed, and one message names every failed file.
    void LoadBundledSimGlintars();
    // The documents named on the command line, after start-up: every ".sim" becomes a unit; the
    // files that fail are named in one message; the device list is updated once.
    void OpenDocuments(const QStringList &files);
    // Makes one simulated unit from the file. Throws what the file reader throws, after
    // removing the half-loaded unit again. An empty path makes nothing.
    void LoadSimulatedGlintar(const QString &file);

    // --- menu commands ----------------------------------------------------------------------------

    // Dispatches a menu item by name: the active window first (when it serves the name), then
    // App's table. modifiers: those of the event that triggered the item (Alt for the
    // simulator-file save). Returns the handler's result; False for a name no one serves.
    bool dispatchMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers);
    // Whether App's table has the name.
    [[nodiscard]] bool servesMenuCommand(const QString &itemName) const;
    // The names of App's table, alphabetical.
    [[nodiscard]] QStringList menuCommandNames() const;

    bool _CheckForUpdates_Action();
    bool _FileQuit_Action();
    bool _GetInfo_Action();
    bool _GetSoftwareUpdates_Action();
    bool _LoadGlintarSettingsfromFile_Action();
    bool _LoadSimulated_Action();
    bool _MenuItemAbout_Action();
    bool _MI_GetSupport_Action();
    bool _MI_Lumisnap_Action();
    bool _MI_OpenConsoleWin_Action();
    bool _MI_SetDefaults_Action();
    bool _MI_ShowFramewick_Action();
    bool _OpenPrefWin_Action();
    bool _RebuildListMenuItem_Action();
    bool _Rename_Action();
    bool _SaveGlintarSettingstoFile_Action(bool altHeld);
    bool _UpdateSoftware_Action();

    // --- UnitHost: what the units ask of the application and its main window ------------------

    void UpdateGLList() override;
    void UpdateGLListItem(Glintar &unit) override;
    void RemoveGLListItem(Glintar &unit) override;
    void EnableToolItem(const QString &name, bool enabled) override;
    void EnableMenuItem(const QString &name, bool enabled) override;
    void SetScreenSelectCaption(const QString &caption) override;
    void SetScreenSelectToolCaption(const QString &caption) override;
    void SetShowFramewickMenuText(const QString &text) override;
    void ShowSelectionPreferences() override;
    [[nodiscard]] QString cacheFolder() const override { return cacheFolderItem; }
    [[nodiscard]] bool isSelected(const Glintar &unit) const override;

    // --- properties -------------------------------------------------------------------------------

    // The windows the factory made (widgets, held as objects: App links no widget toolkit).
    QPointer<QObject> aboutWin;
    QString cacheFolderItem;
    std::unique_ptr<MainWindowHost> mainWin;
    QPointer<QObject> prefWin;
    QPointer<QObject> renameWin;
    QString supportFolder;
    [[nodiscard]] bool isQuitting() const { return mQuitting; }
    [[nodiscard]] const AppEnvironment &environment() const { return mEnv; }
    // The menu item of that name in the main window, or nullptr.
    [[nodiscard]] QAction *findMenuItem(const QString &name) const;

    // The feed address for a stage code.
    [[nodiscard]] static QString updateFeedAddress(int stageCode);
    // The log threshold for a stage code: errors and worse in a final build, from information
    // in a pre-release.
    [[nodiscard]] static int logLevelFor(int stageCode);
    // This build's stage code (AppEnvironment::stageCode).
    [[nodiscard]] static int buildStageCode();
    static const QString kSupportPage;
    static const QString kLumisnapPage;
    // "Glintar Control": the application's name, the head of its log lines and the name its
    // resources folder is found by. Named once, before anything is built (runGlintarControl).
    static const QString kProgramName;
    // The resources folder of this program when it lies in programFolder (built or installed;
    // see VorloCore::ResourcesFolderFor).
    [[nodiscard]] static QString resourcesFolderFor(const QString &programFolder);
    // Shown when another copy already runs (two blanks after the comma, as it has always read).
    static const QString kRefusalText;

private:
    class TickUnits;
    friend class TickUnits;
    // The open-failure memory: device paths whose link would not open, and when to try again.
    struct OpenFailure {
        qint64 retryAtMs = 0;
    };
    // A listed unit's link has the same identity ("locationID", else "path").
    [[nodiscard]] bool IsGlintarConnected(const std::optional<QVariantMap> &properties) const;
    // Makes a unit for an accepted device that is not listed and is not waiting for its retry:
    // true when one was made (listed, or taken out again when its link would not open).
    bool OpenUnconnectedGlintar(const Hid::DeviceInfo &device);
    // After a unit's startup: a listed unit's path forgets its failures; an unlisted one's is
    // tried again after the retry wait, its first failure an error.
    void NoteOpenOutcome(const GlintarPtr &unit, const GLHID &link, const QString &path, bool failedBefore);
    // A device that left the bus is tried at once when it comes back.
    void ForgetDepartedFailures(const QSet<QString> &present);
    [[nodiscard]] qint64 nowMs() const;
    void SetupApplicationFolders();
    bool SafeToRun();
    void setShowFramewickCaptions(const QString &caption);
    // Shows, raises and activates a window the factory made.
    void showWindow(QObject *window);

    // Declared first: every unit is gone before the context it was created with.
    std::unique_ptr<UnitContext> mOwnUnits;
    UnitContext *mUnits = nullptr;
    AppEnvironment mEnv;
    bool mGlDetectEnable = true;
    std::vector<GlintarPtr> mConnected;
    GlintarPtr mSelectedGL;
    double mStartTime = 0;
    std::unique_ptr<GLCUSBCommTimer> mUsbCommTimer;
    PollingTick mTick;
    SingleInstance::InstanceLock mInstanceLock;
    QHash<QString, OpenFailure> mOpenFailures;
    // Units that left the registry while one of their own methods may still be running (a
    // unit removes itself from inside Startup or Close); released at the start of the next
    // outermost tick, when no unit method is on the stack.
    std::vector<GlintarPtr> mReleasedUnits;
    int mTickDepth = 0;
    qint64 mTicks = 0;
    bool mQuitting = false;
    bool mOpened = false;
};
