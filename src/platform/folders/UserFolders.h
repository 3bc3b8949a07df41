#pragma once
// The user's own folders as the platform hands them to a program. On Linux these are the XDG
// base folders: a program that is about to write into one that does not exist yet creates it
// (owner-only, mode 0700) rather than failing, so a fresh account works from the first start.

#include <QString>

namespace UserFolders {

// The user's preferences folder, or why there is none to use.
struct PreferencesFolder {
    // The folder, absolute; empty when there is none to use.
    QString path;
    // When the platform named it by a relative path, which would depend on the folder the
    // program was started from and so is never used: the environment variable that named it
    // ("XDG_CONFIG_HOME", or "HOME" when that is unset) and its value. Empty otherwise.
    QString relativeVariable;
    QString relativeValue;
};

// The user's preferences folder ($XDG_CONFIG_HOME, else ~/.config), created with mode 0700
// (missing parents included) when it does not exist; an existing folder keeps its permissions.
// path is empty when the platform names no folder, names it by a relative path (nothing is
// looked at or made then; relativeVariable says which), or the folder cannot be made (for
// example a read-only home); the caller then reports what happened.
[[nodiscard]] PreferencesFolder preferencesFolder();

// The folder where the user keeps documents: the one the platform names ($XDG_DOCUMENTS_DIR in
// the user's user-dirs.dirs, else ~/Documents) when that is an absolute path to a folder that
// exists; the home folder otherwise. Nothing is made: a program proposing where to save does
// not create folders the user never asked for.
[[nodiscard]] QString documentsFolder();

} // namespace UserFolders
