#pragma once
// A unit's screen-selection link: keeps the selection report the unit sent last, passes every
// control block of the unit Framewick serves on to Framewick, redraws the unit's indicator when
// a report differs from the previous one, and queues new selections for the unit.
//
// The unit owns its Oculet (Glintar.myOculet); the Oculet keeps only a weak reference back, and
// holds the indicator widget through a guarded pointer, so a widget deleted with its panel reads
// as none. Everything runs on the GUI thread.

#include "companion_link/OculetRelay.h"
#include "device/UnitOculet.h"

#include <QByteArray>
#include <QPointer>
#include <memory>

class Glintar;

class Oculet final : public UnitOculet {
public:
    // Oculet.Constructor: owner is the unit that made it; relay is not owned and must outlive
    // the Oculet.
    Oculet(const std::shared_ptr<Glintar> &owner, OculetRelay &relay);

    // One checksum-tested control block of the unit. Relays it first when the unit is the one
    // Framewick serves (serial numbers compared without regard to case); then a report of 20
    // bytes or more becomes the last report (on every report) and redraws the indicator when it
    // differs from the one before. A shorter report is logged as malformed and changes nothing;
    // a block under 5 bytes is ignored after the relay.
    void ReceiveControlBlock(const QByteArray &block) override;
    void SpecialUpdateIndicator() override;
    void setIndicator(QObject *object, SelectionIndicatorView *view) override;
    [[nodiscard]] SelectionIndicatorView *indicator() const override;
    [[nodiscard]] SelectionReport lastReport() const override;
    [[nodiscard]] QByteArray lastReportBlock() const override { return mLastReportBlock; }
    // Queues 0x40 + the 14-byte selection block on the owner's user-change queue. Edges are cut
    // to their low 16 bits, the aspect to its low 8 bits.
    void SendSelection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect) override;

    [[nodiscard]] std::shared_ptr<Glintar> owner() const { return mOwner.lock(); }

private:
    std::weak_ptr<Glintar> mOwner;
    OculetRelay &mRelay;
    // The last selection report as it came; the fields of lastReport() are read from it.
    QByteArray mLastReportBlock;
    QPointer<QObject> mIndicatorObject;
    SelectionIndicatorView *mIndicatorView = nullptr;
};
