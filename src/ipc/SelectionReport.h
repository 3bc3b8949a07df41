#pragma once
// The selection as a selection report (control block 0x02) carries it between a unit, Glintar
// Control and Framewick: the four crop edges (signed 16-bit on the wire), the aspect byte
// (0 "4:3", 1 "Manual", 2 "16:9"), the video size the unit receives and the two register bytes.
// Glintar Control keeps a unit's last report in it; Framewick gets each report in it from its
// receiver and holds its own selection state in one.

#include <QtGlobal>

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
