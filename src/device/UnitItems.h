#pragma once
// The names of the main window's items that follow the selected unit: the toolbar items a unit
// enables, disables and captions, and the two menu-bar items it enables. The toolbar, the menu
// bar, the application, the panel builder and the unit all find the items by these names, so
// they are written here once.

#include <QLatin1String>
#include <array>

namespace UnitItems {

// Toolbar items.
inline constexpr QLatin1String kSaveSettings{"SaveSettings"};
inline constexpr QLatin1String kLoadSettings{"LoadSettings"};
inline constexpr QLatin1String kScreenSelect{"ScreenSelectTB"};
inline constexpr QLatin1String kInfo{"Info"};
// The four, disabled together when no unit is selected or the selected one closes.
inline constexpr std::array<QLatin1String, 4> kUnitTools{kSaveSettings, kLoadSettings, kScreenSelect, kInfo};

// Menu-bar items.
inline constexpr QLatin1String kShowFramewick{"MI_ShowFramewick"};
inline constexpr QLatin1String kOpenConsole{"MI_OpenConsoleWin"};

} // namespace UnitItems
