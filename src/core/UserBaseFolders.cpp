/*
 * Fetches the configuration and data folders from UserFolders and logs a warning about relative
 * paths that were ignored on the way. Both getters go through reportIgnored, which PrefManager
 * calls too, so they share one record of what has been logged in this process.
 */
#include "core/UserBaseFolders.h"

#include "core/VorloCore.h"

#include <QSet>

namespace UserBaseFolders {

void reportIgnored(const UserFolders::BaseFolder &folder)
{
    // The GUI thread alone asks, as for the rest of the preferences.
    static QSet<QString> reported;
    for (const UserFolders::Ignored &ignored : folder.ignored) {
        // The value is part of the key, so a variable is reported again once it holds a different
        // ignored path.
        const QString key = ignored.variable + u'=' + ignored.value;
        if (reported.contains(key))
            continue;
        reported.insert(key);
        VorloCore::Log(VorloCore::kWarning,
                       ignored.variable + QStringLiteral(" is a relative path (\"") + ignored.value +
                           QStringLiteral("\") and is ignored; ") +
                           (folder.path.isEmpty()
                                ? QStringLiteral("no folder is named without it.")
                                : QStringLiteral("the folder used is ") + folder.path + QStringLiteral(".")));
    }
}

QString configHome()
{
    const UserFolders::BaseFolder folder = UserFolders::configHome();
    reportIgnored(folder);
    // An empty path is passed on as it is; the caller has to test for it.
    return folder.path;
}

QString dataHome()
{
    const UserFolders::BaseFolder folder = UserFolders::dataHome();
    reportIgnored(folder);
    return folder.path;
}

} // namespace UserBaseFolders
