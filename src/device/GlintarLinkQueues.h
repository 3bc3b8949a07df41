#pragma once
// A unit's side of its HID link: the link itself, the send queue of unframed messages, the
// queue of user changes waiting for the state machine, a requested removal, and the send and
// receive path (one message out or one report in per step). The unit owns it; everything runs
// on the GUI thread.

#include "device/GLHID.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class Glintar;

class GlintarLinkQueues {
public:
    // owner: the unit, which outlives this part. hid: none for a simulated unit.
    GlintarLinkQueues(Glintar &unit, std::shared_ptr<GLHID> hid);

    // The unit's HID link; none for a simulated unit.
    [[nodiscard]] const std::shared_ptr<GLHID> &myHID() const { return mHID; }

    // Glintar::SendGLMsg, PopMsgQueue, HIDManager and ReceiveData (see there).
    void SendGLMsg(int count, const QByteArray &message);
    [[nodiscard]] bool PopMsgQueue();
    [[nodiscard]] bool HIDManager();
    void ReceiveData(const QByteArray &packet);

    // Queued messages (type byte first), oldest first.
    [[nodiscard]] const QList<QByteArray> &messageQueue() const { return mMessageQueue; }
    // Drops every message not yet sent.
    void ClearMsgQueue() { mMessageQueue.clear(); }

    // User changes (ready message bodies), oldest first; the state machine sends them one by one.
    [[nodiscard]] const QList<QByteArray> &userSetControlQueue() const { return mUserSetControlQueue; }
    void QueueUserSetControl(const QByteArray &entry) { mUserSetControlQueue.append(entry); }
    // Hands the oldest user change to SendGLMsg; false when there is none.
    [[nodiscard]] bool PopUserSetCntlQueue();
    void ClearUserSetCntlQueue() { mUserSetControlQueue.clear(); }
    void RemoveUserSetControls(const std::function<bool(const QByteArray &)> &drop)
    {
        mUserSetControlQueue.removeIf(drop);
    }

    // Glintar::RequestRemovalWhenSent / removalDue / removalRequested (see there).
    void RequestRemovalWhenSent(qint64 nowTicks);
    [[nodiscard]] bool removalDue(qint64 nowTicks) const;
    [[nodiscard]] bool removalRequested() const { return mRemovalRequestedAt >= 0; }
    // The registry has acted on the request.
    void RemovalDone() { mRemovalRequestedAt = -1; }
    static constexpr qint64 kRemovalBoundTicks = 60; // 1 s in 1/60 s ticks

private:
    Glintar &mUnit;
    std::shared_ptr<GLHID> mHID;
    QList<QByteArray> mMessageQueue;
    QList<QByteArray> mUserSetControlQueue;
    qint64 mRemovalRequestedAt = -1;
};
