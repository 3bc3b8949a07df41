#pragma once
// The windows opened for one unit, as the device link sees them; made by the window host, kept
// by the unit. Every method runs on the GUI thread.
#include <QByteArray>

// A window opened for one unit (the information window), closed when the unit closes.
class UnitWindow {
public:
    virtual ~UnitWindow() = default;
    virtual void close() = 0;
};

// A unit's console window: shows console output.
class UnitConsole : public UnitWindow {
public:
    // packet: a whole received console message (frame from byte 0).
    virtual void ReceiveData(const QByteArray &packet) = 0;
};
