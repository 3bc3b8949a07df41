#pragma once
// What a unit says it is: the texts of its header, version and kernel header replies and of its
// USB enhancement module's header, or those of the description file it was loaded from. The unit
// holds one, hands it out whole (Glintar::identity) and stores each reply's or file's texts itself
// (Glintar::HeaderReceived and the steps beside it).

#include <QString>

struct GlintarIdentity {
    QString name = QStringLiteral("Loading\u2026");
    QString modelNumber;
    QString modelName;
    QString serialNumber;
    QString swVersion;
    QString hwVersion;
    // The fourth text of the version reply.
    QString kernelFast;
    // Five characters, quotes included.
    QString kernelVersion = QStringLiteral("\"N/A\"");
    // The USB enhancement module's header reply.
    QString wrenletSerialNumber;
    QString wrenletSWVersion;
    QString wrenletHWVersion;
};
