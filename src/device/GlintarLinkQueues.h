#pragma once
// A unit's side of its HID link: the link itself, the send queue of unframed messages, the
// queue of user changes waiting for the state machine, a requested removal, the steps to skip
// after a write, and the send and receive path (what waits is read, then one message out per
// step). The unit owns it; everything runs on the GUI thread.

#include "core/LogRuns.h"
#include "device/GLHID.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class Glintar;

// The kinds of log line that a unit can make repeat without bound.
enum class UnitNoise : int {
    BogusLength,   // a report whose length byte frames nothing
    BadChecksum,   // a report whose checksum fails
    BadPacket,     // the bytes of a report dropped
    UnaskedValue,  // a value that no request asked for
    TimeOut,       // a request that had no answer
    InvalidValue,  // a value outside its control's list
    InvertedRange, // a control whose minimum lies above its maximum, at each widget made for it
    Kinds
};

class GlintarLinkQueues {
public:
    // owner: the unit, which outlives this part. hid: none for a simulated unit.
    GlintarLinkQueues(Glintar &unit, std::shared_ptr<GLHID> hid);

    // The unit's HID link; none for a simulated unit.
    [[nodiscard]] const std::shared_ptr<GLHID> &myHID() const { return mHID; }

    // Queues a message (type byte + payload, no frame). count > 0 takes exactly count bytes,
    // zero-filled where the message is shorter; count <= 0 takes the message whole. Refused with
    // a level-3 line when longer than 62 bytes; dropped for a unit that is simulated or closed.
    void SendGLMsg(int count, const QByteArray &message);
    // Frames and writes the oldest queued message. True when the link was used (written, or
    // dropped for a unit that is simulated or whose glintarStatus is not 0). False on an empty
    // queue and on a write failure, which has closed the unit.
    [[nodiscard]] bool PopMsgQueue();
    // Reads at most one report and hands it to ReceiveData. True when a report was read and
    // handled; false when none was waiting, and after a read failure, which has closed and
    // removed the unit.
    [[nodiscard]] bool HIDManager();
    // The step's reads. While a reply is outstanding, one report is read and, when one came, the
    // step ends with it, as the state machine acts on a reply in the next step. Else what waits
    // is unasked: up to kMaxReadsPerStep reports are read and the step goes on to send and poll,
    // so a unit that sends on its own cannot hold back what is sent to it. The step ends as well
    // once the unit is closed (a read failure, or a report that closed it).
    enum class AfterReads { StepGoesOn, StepEnds };
    [[nodiscard]] AfterReads readWaitingReports();
    // What a hidraw node holds queued for its reader.
    static constexpr int kMaxReadsPerStep = 64;
    // Tests a received report's length and checksum and hands a good frame to the reply parser.
    // Bad reports are logged and dropped; a frame that the parser finds malformed (a read past
    // its end) is logged and dropped with the connection state unchanged.
    void ReceiveData(const QByteArray &packet);

    // The polling steps still to skip: a write sets the spacing of the slower units.
    [[nodiscard]] qint64 commSkip() const { return mCommSkip; }
    // One polling step has been skipped: one fewer is left (none is left after the last).
    void countDownSkip();
    // The next `count` polling steps are skipped too (a slow polling period); count <= 0 adds none.
    void skipSteps(qint64 count);

    // Queued messages (type byte first), oldest first.
    [[nodiscard]] const QList<QByteArray> &messageQueue() const { return mMessageQueue; }
    // Drops every message not yet sent.
    void clearMsgQueue() { mMessageQueue.clear(); }

    // User changes (ready message bodies), oldest first; the state machine sends them one by one.
    [[nodiscard]] const QList<QByteArray> &userSetControlQueue() const { return mUserSetControlQueue; }
    // The most user changes that wait at once. A settings load or the reset to defaults queues
    // one per control (at most 256), the widgets and the companion link one per step of a
    // gesture, and the unit takes one per answer.
    static constexpr qsizetype kMaxUserSetControls = 1024;
    [[nodiscard]] qsizetype userSetControlRoom() const
    {
        return kMaxUserSetControls - mUserSetControlQueue.size();
    }
    // Appends a change; a full queue refuses it (false). Of a run of refused changes the first is
    // logged, and the run's count once the queue takes a change again or is cleared.
    [[nodiscard]] bool queueUserSetControl(const QByteArray &entry);
    // Hands the oldest user change to SendGLMsg; false when there is none.
    [[nodiscard]] bool PopUserSetCntlQueue();
    // Drops every change that waits; a run of refused changes ends with its count.
    void ClearUserSetCntlQueue();
    void removeUserSetControls(const std::function<bool(const QByteArray &)> &drop)
    {
        mUserSetControlQueue.removeIf(drop);
    }

    // Logs a line of a kind the unit can repeat without bound: of each kind the first line of a
    // run, then a count every kNoiseIntervalMs while it lasts (LogRuns). line() makes the text,
    // and is called only for a line that is logged.
    template <class Line> void logNoise(UnitNoise kind, int level, const Line &line)
    {
        mNoise.add(static_cast<int>(kind), level, line);
    }
    static constexpr qint64 kNoiseIntervalMs = 10000;

    // A request that restarts the unit (the module's reset, the module's go-to-kernel) must be
    // written before the unit leaves the registry: the console asks here, and the polling tick
    // drops the unit once its send queue is empty, or once kRemovalBoundTicks have passed.
    void requestRemovalWhenSent();
    // Whether a requested removal is due now (on the unit's clock).
    [[nodiscard]] bool removalDue() const;
    [[nodiscard]] bool removalRequested() const { return mRemovalRequestedAt >= 0; }
    // The registry has removed the unit for its request; a later request starts afresh.
    void clearRemovalRequest() { mRemovalRequestedAt = -1; }
    static constexpr qint64 kRemovalBoundTicks = 60; // 1 s in 1/60 s ticks

private:
    void logBadPacket(const QByteArray &packet);
    // Logs the count of a run of refused changes (its first is logged as it starts) and ends it.
    void endRefusals();

    Glintar &mUnit;
    std::shared_ptr<GLHID> mHID;
    QList<QByteArray> mMessageQueue;
    QList<QByteArray> mUserSetControlQueue;
    qint64 mRemovalRequestedAt = -1;
    qint64 mCommSkip = 0;
    qint64 mRefusedChanges = 0; // the current run of changes a full queue refused
    LogRuns mNoise;
};
