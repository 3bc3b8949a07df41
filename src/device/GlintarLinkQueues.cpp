// The send queue and the receive path of a unit: what waits is read, then one message out per step.

#include "device/GlintarLinkQueues.h"
#include "core/VorloCore.h"
#include "device/GLFrame.h"
#include "device/GLProtocol.h"
#include "device/Glintar.h"

using VorloCore::Log;

namespace {
// HIDManager and PopMsgQueue compare the link's error text with this one; any other text, the "Not
// connected!" of a missing link included, closes the unit.
const QString kLinkOk = QStringLiteral("Success");
} // namespace

// The log runs are timed on the unit's clock, converted from 1/60 s ticks to milliseconds: 600
// ticks give 10000 ms, exactly one kNoiseIntervalMs. The name is fetched through a function
// because header replies and renames change it after construction.
GlintarLinkQueues::GlintarLinkQueues(Glintar &owner, std::shared_ptr<GLHID> hid)
    : mUnit(owner), mHID(std::move(hid)),
      mNoise(
          static_cast<int>(UnitNoise::Kinds), kNoiseIntervalMs,
          [this] { return mUnit.currentTicks() * 1000 / 60; }, [this] { return mUnit.identity().name; })
{
}

// Dropped bytes have a noise kind of their own, so their run is counted apart from the length and
// checksum lines that ReceiveData logs just before. The hex text is built only when the line is
// logged.
void GlintarLinkQueues::logBadPacket(const QByteArray &packet)
{
    logNoise(UnitNoise::BadPacket, VorloCore::kError,
             [&packet] { return QStringLiteral("Bad Packet: ") + GLFrame::hexString(packet); });
}

void GlintarLinkQueues::SendGLMsg(int count, const QByteArray &message)
{
    // With count 4, a message of two bytes is queued as those two and two zeros; with count 2, a
    // message of five bytes is cut to its first two.
    QByteArray entry;
    if (count > 0) {
        entry = message.left(count);
        if (entry.size() < count)
            entry.append(QByteArray(count - entry.size(), '\0'));
    } else {
        entry = message;
    }
    // The frame adds two bytes and must fit one 64-byte report; a longer message would go out
    // with a wrong length byte.
    if (entry.size() > GLProtocol::kMaxQueuedMessage) {
        // The size is tested after cutting and filling, so a count above 62 is refused however
        // short the message was.
        Log(VorloCore::kError, QStringLiteral("SendGLMsg(): Message of %1 bytes is too long for one frame, "
                                              "not queued.")
                                   .arg(entry.size()));
        return;
    }
    // A simulated or closed unit is never stepped, so its queue would never drain and would hold
    // discovery back for as long as the unit is listed.
    if (mUnit.variant().simulated || mUnit.stateMachine().connection().glintarStatus == 2) {
        // Only status 2 is turned away here. Any other status that is not 0 still lets the message
        // in, and PopMsgQueue then discards it instead of writing it.
        Log(VorloCore::kInfo, QStringLiteral("SendGLMsg(): ") + mUnit.identity().name +
                                  QStringLiteral(" is not on a live link, message dropped."));
        return;
    }
    mMessageQueue.append(entry);
}

bool GlintarLinkQueues::PopMsgQueue()
{
    if (mMessageQueue.isEmpty())
        return false;
    // One message is discarded per call, without touching the link or the step spacing.
    if (mUnit.variant().simulated || mUnit.stateMachine().connection().glintarStatus != 0) {
        mMessageQueue.removeFirst();
        return true;
    }

    // The unit owns this object, and Close may lead to the last other reference being dropped.
    // Holding one here keeps both alive until the method returns.
    const auto keepAlive = mUnit.weak_from_this().lock();
    // The message stays at the head of the queue until the outcome of the write is known; each
    // path below decides for itself whether to remove it.
    const QByteArray frame = GLFrame::buildFrame(mMessageQueue.first());

    const auto linkError = [this] { return mHID ? mHID->Error() : QStringLiteral("Not connected!"); };
    // A missing link yields "Not connected!" and leaves here, which is why the write below can use
    // mHID without a null test.
    if (linkError() != kLinkOk) {
        Log(VorloCore::kError, QStringLiteral("PopMsgQueue(): USB Error Before Write: ") + linkError());
        if (mHID)
            mHID->writeError = true;
        mUnit.Close(true);
        return false;
    }
    const int written = mHID->Write(frame);
    if (written == GLHID::kDoesNotFit) {
        // It would not fit on any later try either: drop it, the link stays open.
        Log(VorloCore::kError, QStringLiteral("PopMsgQueue(): Frame of %1 bytes does not fit the unit's "
                                              "report of %2 bytes, message dropped.")
                                   .arg(frame.size())
                                   .arg(mHID->hid ? mHID->hid->inputReportLength() : 0));
        mMessageQueue.removeFirst();
        return true;
    }
    // The link itself has failed, so unlike a frame that does not fit, the message is not removed
    // here and the unit is closed.
    if (written == -1) {
        Log(VorloCore::kError, QStringLiteral("PopMsgQueue(): USB Write Error!"));
        mHID->writeError = true;
        mUnit.Close(true);
        return false;
    }

    // Spacing for the slower units: the steps to skip after each write.
    switch (mUnit.variant().USBCommVersion) {
    // The spacing is assigned, not added, so it replaces whatever was left of an earlier one. A
    // value of 15 takes fifteen calls of countDownSkip to reach 0 again.
    case GlintarVariant::kVariantPid800:
        mCommSkip = 2;
        break;
    case GlintarVariant::kVariantEnhanced:
        mCommSkip = 0;
        break;
    default:
        mCommSkip = 15;
        break;
    }
    mMessageQueue.removeFirst();
    return true;
}

void GlintarLinkQueues::countDownSkip()
{
    if (mCommSkip > 0)
        --mCommSkip;
}

void GlintarLinkQueues::skipSteps(qint64 count)
{
    // This adds to the spacing a write has left: with 2 steps still to skip, a count of 10 makes
    // 12.
    if (count > 0)
        mCommSkip += count;
}

bool GlintarLinkQueues::HIDManager()
{
    const auto keepAlive = mUnit.weak_from_this().lock();
    // Both failure kinds end here with false, the same result as when no report was waiting.
    // Callers tell the cases apart by looking at commEnabled afterwards, as readWaitingReports
    // does.
    const auto giveUp = [this] {
        mUnit.Close(true);
        mUnit.services().host().RemoveGlintar(mUnit);
        return false;
    };

    const QString error = mHID ? mHID->Error() : QStringLiteral("Not connected!");
    if (error != kLinkOk) {
        Log(VorloCore::kError,
            QStringLiteral("HIDManager(): USB Read Error: ") + (mHID ? mHID->Error() : error));
        return giveUp();
    }

    // A missing link is mapped to NotOpen, so the Failed case can rely on mHID being there when it
    // asks for the error text.
    const GLHID::ReadResult read =
        mHID ? mHID->Read() : GLHID::ReadResult{GLHID::ReadResult::Status::NotOpen, {}};
    switch (read.status) {
    case GLHID::ReadResult::Status::NotOpen:
        Log(VorloCore::kError, QStringLiteral("HIDManager(): Self.mHID.Read() NilObjectException"));
        return giveUp();
    case GLHID::ReadResult::Status::Failed:
        // The device is gone (hidapi's read returned -1).
        Log(VorloCore::kError, QStringLiteral("HIDManager(): USB Read Error: ") + mHID->Error());
        return giveUp();
    case GLHID::ReadResult::Status::Nothing:
        return false;
    case GLHID::ReadResult::Status::Report:
        break;
    }
    // The result is true even when ReceiveData drops the report as bad: a report was taken off the
    // link, and that is what the callers count.
    ReceiveData(read.report);
    return true;
}

GlintarLinkQueues::AfterReads GlintarLinkQueues::readWaitingReports()
{
    mNoise.settle();
    const auto open = [this] { return mUnit.stateMachine().connection().commEnabled; };
    const auto goesOn = [&open](bool on) {
        return on && open() ? AfterReads::StepGoesOn : AfterReads::StepEnds;
    };
    // HIDManager runs before goesOn looks at the link, so a read failure that closed the unit ends
    // the step although it returned false.
    if (mHID && mHID->inReadWait())
        return goesOn(!HIDManager());
    // The link is tested again before each read, because a report just handled may have closed the
    // unit.
    for (int read = 0; read < kMaxReadsPerStep && open(); ++read)
        if (!HIDManager())
            break;
    return goesOn(true);
}

void GlintarLinkQueues::ReceiveData(const QByteArray &packet)
{
    if (mUnit.stateMachine().connection().glintarStatus != 0) {
        Log(VorloCore::kCritical, QStringLiteral("Received mesage after death?"));
        return;
    }

    const GLFrame::Verdict verdict = GLFrame::verify(packet);
    switch (verdict.check) {
    case GLFrame::Check::BogusLength:
    case GLFrame::Check::Short: // fewer bytes than the length byte claims: nothing to trust
        logNoise(UnitNoise::BogusLength, VorloCore::kError, [&verdict] {
            return QStringLiteral("Received bogus message-length of : ") + QString::number(verdict.length);
        });
        logBadPacket(packet);
        return;
    case GLFrame::Check::BadChecksum:
        logNoise(UnitNoise::BadChecksum, VorloCore::kError, [&verdict] {
            return QStringLiteral("Bad Packet Received, Bad Checksum ") + QString::number(verdict.received) +
                   QStringLiteral(" Should be: ") + QString::number(verdict.computed);
        });
        logBadPacket(packet);
        return;
    case GLFrame::Check::Ok:
        break;
    }

    const auto keepAlive = mUnit.weak_from_this().lock();
    try {
        // The type is the second byte of the frame, after the length byte. The whole frame is
        // passed on, so the parser's positions count from the length byte and the payload starts
        // at 2.
        if (!mUnit.stateMachine().ReceiveReply(static_cast<quint8>(packet.at(1)), packet))
            logBadPacket(packet);
    } catch (const std::exception &e) {
        // No device frame may end the program.
        Log(VorloCore::kError, QStringLiteral("ReceiveData(): ") + QString::fromUtf8(e.what()));
        logBadPacket(packet);
    }
}

bool GlintarLinkQueues::queueUserSetControl(const QByteArray &entry)
{
    // If five changes in a row are refused, the first is logged at once and endRefusals later
    // reports 5, the first included. A single refusal gets no second line.
    if (mUserSetControlQueue.size() >= kMaxUserSetControls) {
        if (mRefusedChanges++ == 0)
            Log(VorloCore::kError, QStringLiteral("User change for %1 not queued: %2 changes wait already.")
                                       .arg(mUnit.identity().name)
                                       .arg(mUserSetControlQueue.size()));
        return false;
    }
    endRefusals();
    mUserSetControlQueue.append(entry);
    return true;
}

void GlintarLinkQueues::ClearUserSetCntlQueue()
{
    mUserSetControlQueue.clear();
    endRefusals();
}

void GlintarLinkQueues::endRefusals()
{
    if (mRefusedChanges > 1)
        Log(VorloCore::kError,
            QStringLiteral("%1 user changes for %2 were not queued while the queue was full.")
                .arg(mRefusedChanges)
                .arg(mUnit.identity().name));
    mRefusedChanges = 0;
}

bool GlintarLinkQueues::PopUserSetCntlQueue()
{
    if (mUserSetControlQueue.isEmpty())
        return false;
    // SendGLMsg copies the entry before it is removed from this queue, so the order matters: the
    // argument refers to the list's own element. The change is gone afterwards and the result is
    // true even when SendGLMsg refused or dropped it.
    SendGLMsg(0, mUserSetControlQueue.first());
    mUserSetControlQueue.removeFirst();
    return true;
}

void GlintarLinkQueues::requestRemovalWhenSent()
{
    // Only the first request sets the time, so repeated requests cannot push the removal back.
    if (mRemovalRequestedAt < 0)
        mRemovalRequestedAt = mUnit.currentTicks();
}

bool GlintarLinkQueues::removalDue() const
{
    if (mRemovalRequestedAt < 0)
        return false;
    // A request made at tick 600 with messages still queued falls due at tick 660 at the latest,
    // or sooner, as soon as the queue is empty.
    return mMessageQueue.isEmpty() || mUnit.currentTicks() - mRemovalRequestedAt >= kRemovalBoundTicks;
}
