/*
 * Takes the first variable that is not blank and splits it into host, port and credentials. One
 * that does not parse ends the search with a default setting, without trying later variables. Each
 * query reads the variables anew.
 */
#include "update/EnvironmentProxy.h"

#include <QUrl>
#include <QtGlobal>

EnvironmentProxy::EnvironmentProxy(std::function<QString(const char *)> getenv) : mRead(std::move(getenv))
{
    // Calling an empty std::function in query() would throw.
    if (!mRead)
        mRead = [](const char *name) { return qEnvironmentVariable(name); };
}

SystemProxySetting EnvironmentProxy::query() const
{
    SystemProxySetting setting;
    QString address;
    for (const char *name :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        address = mRead(name).trimmed();
        if (!address.isEmpty())
            break;
    }
    if (address.isEmpty())
        return setting;
    // "host:port" alone is a valid proxy variable too; QUrl needs a scheme to find the host.
    const QUrl url =
        QUrl(address.contains(QLatin1String("://")) ? address : QStringLiteral("http://") + address,
             QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return setting;
    setting.UsingProxy = true;
    const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
    setting.Proxy = url.port() > 0 ? host + u':' + QString::number(url.port()) : host;
    setting.userName = url.userName(QUrl::FullyDecoded);
    setting.password = url.password(QUrl::FullyDecoded);
    return setting;
}
