/*
 * Holds no state of its own: both calls go straight on to PrefManager.
 */
#include "app/AppPreferences.h"

#include "core/PrefManager.h"

void CorePreferences::InitPrefs(const QString &fileName)
{
    PrefManager::InitPrefs(fileName);
}

QString CorePreferences::GetPref(const QString &key)
{
    return PrefManager::GetPref(key);
}
