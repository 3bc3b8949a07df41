#pragma once
// Name resolution for the connectivity test: blocks until the answer.

#include <QString>

class Resolver {
public:
    virtual ~Resolver() = default;
    // The first address of host as text, or the empty text when it does not resolve.
    [[nodiscard]] virtual QString resolve(const QString &host) = 0;
};
