#pragma once
// The per-user folders of Glintar Control: "Corvane Broadcast/Glintar Control" under the
// user's data folder, and its "Cache" folder for the menu-cache files.

#include <QString>

struct AppFolderSet {
    QString supportFolder;   // <data>/Corvane Broadcast/Glintar Control
    QString cacheFolderItem; // <support base>/Corvane Broadcast/Glintar Control/Cache
};

namespace AppFolders {

// Creates each missing level, parent first, and leaves existing ones alone. A level that cannot
// be created is logged; the paths are returned either way (a later write there fails where it
// is attempted). Throws std::runtime_error when a base folder is empty (not available at all).
AppFolderSet SetupApplicationFolders(const QString &dataBase, const QString &supportBase);

// The platform's base: $XDG_DATA_HOME when absolute, else ~/.local/share, for both; empty when
// none can be named (a relative HOME), which ends the start-up.
QString defaultBase();

} // namespace AppFolders
