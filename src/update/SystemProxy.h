#pragma once
// The system's proxy setting in the form the update engine parses: whether a proxy is used and
// the proxy text (one "host:port" entry, or blank-separated "scheme=host:port" entries).
// Credentials travel apart from the text, never inside it.

#include <QString>

struct SystemProxySetting {
    bool UsingProxy = false;
    QString Proxy;
    QString userName;
    QString password;
};

class SystemProxy {
public:
    virtual ~SystemProxy() = default;
    [[nodiscard]] virtual SystemProxySetting query() const = 0;
};
