#pragma once
// One selection report from Glintar Control as the receiver hands it to the application: the
// four crop edges (signed 16-bit on the wire), the aspect byte, the video size the unit receives
// and the two register bytes. The receiver decodes the frame; this is what it carries.

#include <QtGlobal>

namespace fw {

struct SelectionReport {
    qint64 cropLeft = 0;
    qint64 cropRight = 0;
    qint64 cropTop = 0;
    qint64 cropBottom = 0;
    qint64 aspect = 0;
    qint64 screenWidth = 0;
    qint64 screenHeight = 0;
    quint8 register0 = 0; // stored, read by nobody
    quint8 register1 = 0; // bit i set: memory register i + 1 is lit

    friend bool operator==(const SelectionReport &, const SelectionReport &) = default;
};

} // namespace fw
