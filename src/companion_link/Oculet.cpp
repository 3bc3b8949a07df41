#include "companion_link/Oculet.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "ipc/ControlBlock.h"

namespace CB = ControlBlock;

Oculet::Oculet(const std::shared_ptr<Glintar> &owner, OculetRelay &toCompanion)
    : mOwner(owner), mRelay(toCompanion)
{
}

void Oculet::ReceiveControlBlock(const QByteArray &block)
{
    const std::shared_ptr<Glintar> unit = mOwner.lock();
    if (const std::shared_ptr<Glintar> linked = mRelay.linkedUnit();
        linked && unit &&
        linked->identity().serialNumber.compare(unit->identity().serialNumber, Qt::CaseInsensitive) == 0)
        mRelay.SendOculetIPCMsg(block, false);

    // The copy is as long as the block says, zero-filled beyond what arrived.
    const QByteArray copy = CB::cut(block);
    if (copy.size() < CB::kMinLength)
        return;
    switch (CB::byteAt(copy, CB::kCommandAt)) {
    case CB::kSelectionReport:
        if (copy.size() < CB::lengthOf(CB::kSelectionReport)) {
            VorloCore::Log(VorloCore::kError, QStringLiteral("Malformed selection report, length: ") +
                                                  QString::number(copy.size()));
            return;
        }
        {
            // The unit repeats its report after every refresh; only a change costs a redraw, which
            // reads the new report.
            const bool changed = copy != CB::cut(mLastReportBlock);
            mLastReportBlock = block;
            if (SelectionIndicatorView *view = changed ? indicator() : nullptr)
                view->SpecialUpdateDisplay();
        }
        return;
    case CB::kQuit:
        return;
    default:
        VorloCore::Log(VorloCore::kError, QStringLiteral("Unknown IPC Message from Glintar Control"));
        return;
    }
}

void Oculet::SpecialUpdateIndicator()
{
    if (SelectionIndicatorView *view = indicator())
        view->SpecialUpdateDisplay();
}

void Oculet::setIndicator(QObject *object, SelectionIndicatorView *view)
{
    mIndicatorObject = object;
    mIndicatorView = object ? view : nullptr;
}

SelectionIndicatorView *Oculet::indicator() const
{
    return mIndicatorObject ? mIndicatorView : nullptr;
}

SelectionReport Oculet::lastReport() const
{
    return CB::readSelectionReport(mLastReportBlock);
}

void Oculet::SendSelection(qint64 left, qint64 right, qint64 top, qint64 bottom, qint64 selectionAspect)
{
    const std::shared_ptr<Glintar> unit = mOwner.lock();
    if (!unit)
        return;
    if (unit->sendControlBlock(CB::selection(left, right, top, bottom, selectionAspect)))
        VorloCore::Log(VorloCore::kDebug, QStringLiteral("Put in queue."));
}
