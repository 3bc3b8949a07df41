#pragma once
// The system's resolver (QHostInfo), asked on the calling thread.

#include "update/Resolver.h"

class HostInfoResolver final : public Resolver {
public:
    [[nodiscard]] QString resolve(const QString &host) override;
};
