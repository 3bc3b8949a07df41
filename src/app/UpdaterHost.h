#pragma once
// What App needs of the software-update engine. The engine implements it; App's defaults hold
// the one used when none is given (it logs the feed and each check).
#include <QString>

class UpdaterHost {
public:
    virtual ~UpdaterHost() = default;
    // Sets the feed the checks read and the program name they report.
    virtual void Init(const QString &feedAddress, const QString &appName) = 0;
    // A check the user asked for.
    virtual void CheckNow() = 0;
};
