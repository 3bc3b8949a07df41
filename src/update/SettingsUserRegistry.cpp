#include "update/SettingsUserRegistry.h"

#include "core/VorloCore.h"

#include <QSettings>

QString SettingsUserRegistry::value(const QString &key, const QString &name) const
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane Broadcast"),
                       QStringLiteral("Software"));
    settings.beginGroup(key);
    return settings.value(name).toString();
}

void SettingsUserRegistry::setValue(const QString &key, const QString &name, const QString &value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvane Broadcast"),
                       QStringLiteral("Software"));
    settings.beginGroup(key);
    settings.setValue(name, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        VorloCore::Log(VorloCore::kError, QStringLiteral("Registry: could not write ") + name +
                                              QStringLiteral(" to ") + settings.fileName());
}
