/*
 * Blocks until the lookup ends, then gives the first address as text, or an empty string on
 * failure.
 */
#include "update/HostInfoResolver.h"

#include <QHostInfo>

QString HostInfoResolver::resolve(const QString &host)
{
    if (host.isEmpty())
        return {};
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return {};
    return info.addresses().constFirst().toString();
}
