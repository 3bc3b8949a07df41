#pragma once
// A unit's connection state machine: one step per polling tick (the request states send, the
// wait states count down to a time-out and ask again), the bootloader device's steps, and the
// apply side of the reply parser, which acts on a decoded reply in the state that waits for it.
// The unit owns it and forwards its entry points here (see Glintar for what each does). The
// connection state, wait counts and timing it drives are the unit's fields.

#include "device/CommState.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Glintar;

class GlintarStateMachine {
public:
    // owner: the unit, which outlives this part.
    explicit GlintarStateMachine(Glintar &owner) : mUnit(owner) {}

    void GLCommControl();
    void KBootCommControl();
    [[nodiscard]] int GetLastCntlNum() const;
    [[nodiscard]] bool GetNextCntlNum(int start);
    [[nodiscard]] int GetNextMenuRefreshIndex(int index, const QList<qint64> &controlNumbers) const;
    void WaitUntilTryingTo(CommState state);
    [[nodiscard]] bool ParseIncoming(quint8 type, const QByteArray &packet);
    [[nodiscard]] bool wrenletMessageHandler(const QByteArray &packet);
    [[nodiscard]] QString menuCacheFile() const;

private:
    Glintar &mUnit;
};
