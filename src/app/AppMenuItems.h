#pragma once
// The names of the menu items whose commands App serves (App::dispatchMenuCommand). An item is
// found by its name alone: the menu bar names its QActions with these, the device list's context
// menu reuses them, the menu refresh enables and captions items by them, and App's command table
// is keyed by them. A name spelt differently in one of those places would leave its item dead
// without a word, so every place takes the name from here.

#include "device/UnitItems.h"

#include <QLatin1String>
#include <array>

namespace AppMenuItems {

// File menu.
inline constexpr QLatin1String kRebuildList{"RebuildListMenuItem"};
inline constexpr QLatin1String kRename{"Rename"};
inline constexpr QLatin1String kGetInfo{"GetInfo"};
inline constexpr QLatin1String kOpenConsole = UnitItems::kOpenConsole;
inline constexpr QLatin1String kShowFramewick = UnitItems::kShowFramewick;
inline constexpr QLatin1String kSaveSettings{"SaveGlintarSettingstoFile"};
inline constexpr QLatin1String kLoadSettings{"LoadGlintarSettingsfromFile"};
inline constexpr QLatin1String kSetDefaults{"MI_SetDefaults"};
inline constexpr QLatin1String kUpdateSoftware{"UpdateSoftware"};
inline constexpr QLatin1String kGetSoftwareUpdates{"GetSoftwareUpdates"};
inline constexpr QLatin1String kPreferences{"OpenPrefWin"};
inline constexpr QLatin1String kLoadSimulated{"LoadSimulated"};
inline constexpr QLatin1String kQuit{"FileQuit"};
// Help menu.
inline constexpr QLatin1String kAbout{"MenuItemAbout"};
inline constexpr QLatin1String kCheckForUpdates{"CheckForUpdates"};
inline constexpr QLatin1String kGetSupport{"MI_GetSupport"};
inline constexpr QLatin1String kLumisnap{"MI_Lumisnap"};

// All of them, in menu order.
inline constexpr std::array<QLatin1String, 17> kAll{
    kRebuildList,  kRename,      kGetInfo,         kOpenConsole,        kShowFramewick, kSaveSettings,
    kLoadSettings, kSetDefaults, kUpdateSoftware,  kGetSoftwareUpdates, kPreferences,   kLoadSimulated,
    kQuit,         kAbout,       kCheckForUpdates, kGetSupport,         kLumisnap};

} // namespace AppMenuItems
