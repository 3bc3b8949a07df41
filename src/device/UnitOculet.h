#pragma once
// A unit's screen-selection link (Oculet) and the indicator widget it redraws, as the device link
// sees them; made by the companion link, kept by the unit. Every method runs on the GUI thread.
#include "ipc/SelectionReport.h"

#include <QByteArray>
#include <QtGlobal>

class QObject;

// The screen-selection indicator widget (ControlScreenSelectionInd) as the link sees it.
class SelectionIndicatorView {
public:
    virtual ~SelectionIndicatorView() = default;
    // Redraws the picture from the link's last report.
    virtual void SpecialUpdateDisplay() = 0;
};

// A unit's screen-selection link (Oculet). Keeps only a non-owning reference to its unit.
class UnitOculet {
public:
    virtual ~UnitOculet() = default;
    // block: one whole control block of the table (ControlBlock::examine), as the reply parser
    // hands every block a unit sends on.
    virtual void ReceiveControlBlock(const QByteArray &block) = 0;
    // Redraws the screen-selection indicator registered with the link
    // (Oculet.myControlScreenSelectionInd) from the link's last report; nothing when no
    // indicator has registered.
    virtual void SpecialUpdateIndicator() = 0;
    // Oculet.myControlScreenSelectionInd: the indicator to redraw; the last one registered wins.
    // object is the indicator widget itself, held through a QPointer (a deleted widget reads as
    // none); view is the same object seen through its interface.
    virtual void setIndicator(QObject *object, SelectionIndicatorView *view) = 0;
    // The registered indicator, or nullptr when none is (or it has been deleted).
    [[nodiscard]] virtual SelectionIndicatorView *indicator() const = 0;
    // The selection the unit reported last (the Oculet fields), read from lastReportBlock(); all
    // 0 before the first report.
    [[nodiscard]] virtual SelectionReport lastReport() const = 0;
    // The unit's last selection report block as it came (and as the relay passed it on), empty
    // before the first: what a companion that connects now is shown before the unit reports again.
    [[nodiscard]] virtual QByteArray lastReportBlock() const = 0;
    // Oculet.SendSelection: queues a selection control block (0x40) for the unit.
    virtual void SendSelection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 aspect) = 0;
};
