/*
 * Keeps single text values in an INI file, the key as its group and the name as the entry in it.
 * The path is worked out afresh and a QSettings opened for every call, so nothing is held between
 * calls. Without a configuration folder a read gives the empty text, and a write is logged and
 * dropped.
 */
#include "update/SettingsUserRegistry.h"

#include "core/UserBaseFolders.h"
#include "core/VorloCore.h"

#include <QDir>
#include <QSettings>

namespace {
// The file in the folder the preferences use too; empty when there is none.
QString registryFile()
{
    const QString folder = UserBaseFolders::configHome();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QStringLiteral("Corvane Broadcast/Software.ini"));
}
} // namespace

QString SettingsUserRegistry::value(const QString &key, const QString &name) const
{
    const QString file = registryFile();
    if (file.isEmpty())
        return {};
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(key);
    // A missing entry is an invalid QVariant, which reads as the empty text, just like a stored
    // empty value.
    return settings.value(name).toString();
}

void SettingsUserRegistry::setValue(const QString &key, const QString &name, const QString &value)
{
    const QString file = registryFile();
    if (file.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Registry: could not write ") + name +
                                              QStringLiteral(": no configuration folder."));
        return;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(key);
    settings.setValue(name, value);
    settings.endGroup();
    // Writes the file now, so that status() tells of a failed write; left to the destructor, a
    // failure would go unseen.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        VorloCore::Log(VorloCore::kError, QStringLiteral("Registry: could not write ") + name +
                                              QStringLiteral(" to ") + settings.fileName());
}
