#pragma once
// The user's own folders as the platform hands them to a program. On Linux these are the XDG
// base folders: a program that is about to write into one that does not exist yet creates it
// (owner-only, mode 0700) rather than failing, so a fresh account works from the first start.

#include <QString>

namespace UserFolders {

// The user's preferences folder ($XDG_CONFIG_HOME, else ~/.config), created with mode 0700
// (missing parents included) when it does not exist; an existing folder keeps its permissions.
// Empty when the platform names no such folder or it cannot be made (for example a read-only
// home); the caller then reports that the folder is missing.
[[nodiscard]] QString preferencesFolder();

} // namespace UserFolders
