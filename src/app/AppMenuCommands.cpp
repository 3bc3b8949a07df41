// The menu commands App serves, by item name.
#include "app/App.h"
#include "app/AppMenuItems.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"

#include <map>

namespace {
using Handler = bool (*)(App &, bool altHeld);

// Keyed by item name (the QAction's objectName); the handler of item N is _N_Action. Every name
// of AppMenuItems has its row.
const std::map<QString, Handler> &commandTable()
{
    namespace N = AppMenuItems;
    // Built on the first call and reused afterwards. The lambdas capture nothing, so they convert
    // to the plain function pointers of Handler; only the save row passes the Alt state on.
    static const std::map<QString, Handler> table{
        {N::kCheckForUpdates, [](App &a, bool) { return a._CheckForUpdates_Action(); }},
        {N::kQuit, [](App &a, bool) { return a._FileQuit_Action(); }},
        {N::kGetInfo, [](App &a, bool) { return a._GetInfo_Action(); }},
        {N::kGetSoftwareUpdates, [](App &a, bool) { return a._GetSoftwareUpdates_Action(); }},
        {N::kLoadSettings, [](App &a, bool) { return a._LoadGlintarSettingsfromFile_Action(); }},
        {N::kLoadSimulated, [](App &a, bool) { return a._LoadSimulated_Action(); }},
        {N::kAbout, [](App &a, bool) { return a._MenuItemAbout_Action(); }},
        {N::kGetSupport, [](App &a, bool) { return a._MI_GetSupport_Action(); }},
        {N::kLumisnap, [](App &a, bool) { return a._MI_Lumisnap_Action(); }},
        {N::kOpenConsole, [](App &a, bool) { return a._MI_OpenConsoleWin_Action(); }},
        {N::kSetDefaults, [](App &a, bool) { return a._MI_SetDefaults_Action(); }},
        {N::kShowFramewick, [](App &a, bool) { return a._MI_ShowFramewick_Action(); }},
        {N::kPreferences, [](App &a, bool) { return a._OpenPrefWin_Action(); }},
        {N::kRebuildList, [](App &a, bool) { return a._RebuildListMenuItem_Action(); }},
        {N::kRename, [](App &a, bool) { return a._Rename_Action(); }},
        {N::kSaveSettings, [](App &a, bool alt) { return a._SaveGlintarSettingstoFile_Action(alt); }},
        {N::kUpdateSoftware, [](App &a, bool) { return a._UpdateSoftware_Action(); }},
    };
    return table;
}
} // namespace

// The active window is asked first, and App's own table is used only when that window does not
// take the item. With no command target in front, "FileQuit" finds its row and runs
// _FileQuit_Action(). The return value is the handler's own, and many handlers return false after
// doing their work, so false does not mean that the name is unknown; servesMenuCommand() answers
// that question.
bool App::dispatchMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers)
{
    if (MenuCommandTarget *target = mEnv.desktop->activeCommandTarget()) {
        bool result = false;
        // The return value says whether the window took the item, and result holds its answer.
        // They are separate so that a window can take an item and still answer false without App's
        // handler running too.
        if (target->handleMenuCommand(itemName, modifiers, result))
            return result;
    }
    const auto &table = commandTable();
    const auto entry = table.find(itemName);
    if (entry == table.end())
        return false;
    return entry->second(*this, modifiers.testFlag(Qt::AltModifier));
}

bool App::servesMenuCommand(const QString &itemName) const
{
    // Looks at App's table alone, so an item that only the active window serves gives false here.
    return commandTable().count(itemName) > 0;
}

QStringList App::menuCommandNames() const
{
    // The names come out in the sorted order of the map, not in the menu order of
    // AppMenuItems::kAll.
    QStringList names;
    for (const auto &entry : commandTable())
        names << entry.first;
    return names;
}

// Each handler that acts on the selected unit holds it for the whole call: a modal dialog inside
// the call runs the polling tick, which may close and remove the unit meanwhile.

bool App::_CheckForUpdates_Action()
{
    if (mEnv.updater)
        mEnv.updater->CheckNow();
    return false;
}

bool App::_FileQuit_Action()
{
    Quit();
    return false;
}

bool App::_GetInfo_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->GetInfo();
    return false;
}

bool App::_GetSoftwareUpdates_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->GetUpdates();
    return false;
}

bool App::_LoadGlintarSettingsfromFile_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->files().SettingsLoad();
    return false;
}

bool App::_LoadSimulated_Action()
{
    LoadBundledSimGlintars();
    // Refreshed after the load, so that the list can show the units it added.
    UpdateGLList();
    return false;
}

bool App::_MenuItemAbout_Action()
{
    // The window is made on first use and kept for later ones. A factory that returns nullptr
    // leaves the field empty, so the next use of the item asks it again.
    if (!aboutWin && mEnv.windows)
        aboutWin = mEnv.windows->makeAboutWindow();
    if (aboutWin)
        showWindow(aboutWin);
    return false;
}

bool App::_MI_GetSupport_Action()
{
    if (mEnv.windows)
        mEnv.windows->openUrl(QUrl(kSupportPage));
    return true;
}

bool App::_MI_Lumisnap_Action()
{
    if (mEnv.windows)
        mEnv.windows->openUrl(QUrl(kLumisnapPage));
    return true;
}

bool App::_MI_OpenConsoleWin_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->OpenConsole();
    return true;
}

bool App::_MI_SetDefaults_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->SetAllToDefault();
    return false;
}

// Works as a toggle on the companion's status. At status 3 with a unit selected it shows that
// unit; in the other cases, including status 3 with nothing selected, it hides the companion and
// puts the caption back to "Show Selection".
bool App::_MI_ShowFramewick_Action()
{
    if (!mEnv.companion)
        return false;
    if (mEnv.companion->status() == 3 && mSelectedGL) {
        mEnv.companion->Show(mSelectedGL);
        // A start that failed at once has put the status back to 3: the captions must not
        // claim a running companion.
        setShowFramewickCaptions(mEnv.companion->status() == 3 ? QStringLiteral("Show Selection")
                                                               : QStringLiteral("Hide Selection"));
    } else {
        mEnv.companion->Hide();
        setShowFramewickCaptions(QStringLiteral("Show Selection"));
    }
    return false;
}

bool App::_OpenPrefWin_Action()
{
    if (!prefWin && mEnv.windows)
        prefWin = mEnv.windows->makePreferenceWindow();
    if (prefWin)
        showWindow(prefWin);
    else
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("No preferences window in this build."));
    return true;
}

bool App::_RebuildListMenuItem_Action()
{
    // Comes first so that whatever a widget does on losing the focus happens before RebuildList()
    // closes the units.
    mEnv.desktop->clearFocus();
    RebuildList();
    return false;
}

bool App::_Rename_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->OpenRenameWindow();
    return false;
}

bool App::_SaveGlintarSettingstoFile_Action(bool altHeld)
{
    if (const GlintarPtr unit = mSelectedGL) {
        // Alt chooses the simulator file instead of the settings file. The state comes from the
        // modifiers given to dispatchMenuCommand(), so a caller can ask for either without a key
        // being held.
        if (altHeld)
            (void)unit->files().SimulatorSave(QString()); // a failed write is logged; the unit is unchanged
        else
            unit->files().SettingsSave();
    }
    return false;
}

bool App::_UpdateSoftware_Action()
{
    if (const GlintarPtr unit = mSelectedGL)
        unit->UpdateSoftware(QString());
    return false;
}
