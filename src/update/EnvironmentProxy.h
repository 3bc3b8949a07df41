#pragma once
// The system proxy on this platform: the proxy variables of the environment. Every transfer of
// the updater is https, so https_proxy wins, then http_proxy, then all_proxy (each in lower case
// first, then upper case). The address's "user:password@" is taken off with QUrl and handed on
// apart; the text holds "host:port" alone.

#include "update/SystemProxy.h"

#include <functional>

class EnvironmentProxy final : public SystemProxy {
public:
    // getenv reads one variable; the default reads the process environment.
    explicit EnvironmentProxy(std::function<QString(const char *)> getenv = {});
    [[nodiscard]] SystemProxySetting query() const override;

private:
    std::function<QString(const char *)> mRead;
};
