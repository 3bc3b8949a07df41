#pragma once
// Proper names and icons for the short menu names units report, from the map file
// "menuNameIconMap.json" and the pictures in "menuIcons/" of the resources folder, read once at
// start-up. A name the map does not know is shown unchanged with a drawn letter icon.

#include <QIcon>
#include <QString>

namespace MenuIcons {

// Reads the map and every icon it names from the program's resources folder, replacing the
// tables. A missing or broken map leaves empty tables (logged at level 3): every name is then
// shown unchanged with its letter icon. Call once, before the first lookup, with a GUI
// application object in place.
void Init();
// The same from a given resources folder (tests, other layouts).
void InitFrom(const QString &resourcesFolder);

// The proper name for shortName, or shortName itself when the map has none.
[[nodiscard]] QString GetProperName(const QString &shortName);

// The icon for shortName: the stored icon (a null QIcon for a map entry whose files are absent
// or unreadable), or, for a name the map does not hold, a newly drawn letter placeholder.
[[nodiscard]] QIcon GetIcon(const QString &shortName);

// The icon made of "<imageName>.png" (44 px) and "<imageName>_88px.png" (88 px) in the
// "menuIcons" folder of the resources folder, in that order; null when neither reads.
[[nodiscard]] QIcon LoadIcon(const QString &imageName);

// The letter placeholder for shortName: a 44 x 44 grey rounded square with the name's first
// character in bold dark grey centred on x = 22 (empty name: the bare square).
[[nodiscard]] QPixmap DrawPlaceholder(const QString &shortName);

} // namespace MenuIcons
