#pragma once
// The user's base folders (configuration, data) as every part of both programs finds them, so
// that the preferences, the updater's values and log and the application folders all agree. A
// variable that names a relative path is ignored, as the XDG rules ask, and the log says so once
// per run; nothing is ever written under a folder that depends on the working folder.

#include "platform/folders/UserFolders.h"

#include <QString>

namespace UserBaseFolders {

// The configuration folder ($XDG_CONFIG_HOME, else ~/.config), absolute, not created; empty when
// none can be named (a relative HOME as well).
[[nodiscard]] QString configHome();

// The data folder ($XDG_DATA_HOME, else ~/.local/share), absolute, not created; empty when none
// can be named.
[[nodiscard]] QString dataHome();

// Logs, once per variable and value in this run, each variable that folder passed over.
void reportIgnored(const UserFolders::BaseFolder &folder);

} // namespace UserBaseFolders
