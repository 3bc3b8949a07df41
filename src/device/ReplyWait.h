#pragma once
// How a unit's wait states wait for their replies, and what the unit's answers say of it:
// - how long a wait lasts: the base time-out (200 / period steps) doubles with every time-out, up
//   to kMaxScale times, so that a unit that answers slowly gets the time it needs instead of a
//   backlog of requests asked again; an answer within a quarter of the wait, counted from the
//   request's first send, halves it again;
// - whether the unit answers: a run of kSilentAfter time-outs with no frame from the unit between
//   them makes it Silent, the next frame makes it Answering again. The requests go on being
//   asked again without limit either way;
// - how many refusals of requests asked before the one in flight may still come. A refusal
//   carries no numbers, so it answers the request in flight only while none may. A request asked
//   again and answered leaves its other sends' replies to come, refusals only when it was
//   refused; a request left unanswered may be refused late. A unit answers in order, so the
//   answer to the request in flight means every earlier one has come or is lost, and so does a
//   whole wait in which nothing came.

#include <QtGlobal>

class ReplyWait {
public:
    enum class Standing : quint8 { Answering, Silent };
    static constexpr int kMaxScale = 16;
    static constexpr int kSilentAfter = 3;

    // The steps a wait lasts before its request is asked again, for the unit's base time-out.
    [[nodiscard]] qint64 limit(qint64 base) const { return base * mScale; }
    [[nodiscard]] Standing standing() const { return mStanding; }

    // A request went out: `again` when it is the request in flight asked once more.
    void asked(bool again);
    // The wait ran out after `waited` steps. True when this made the unit Silent.
    [[nodiscard]] bool timedOut(qint64 waited);
    // A frame came from the unit. True when this ended its silence.
    [[nodiscard]] bool heard();
    // The request in flight was answered (by a refusal when `refusal`) after `waited` steps of a
    // wait of `limit` steps (and the waits before it that ran out).
    void answered(qint64 waited, qint64 limit, bool refusal);
    // A refusal that answers no request in flight came and was dropped: one fewer may come.
    void lateRefusalCame();
    // A refusal came: true when it answers the request in flight; false when it may be the late
    // answer to an earlier request (it is then dropped and counted by lateRefusalCame()).
    [[nodiscard]] bool placesRefusal() const { return mRefusalsMayCome == 0; }

private:
    enum class Answer : quint8 { None, Reply, Refusal };
    int mScale = 1;
    int mQuietTimeOuts = 0; // time-outs in a row with no frame from the unit
    bool mHeardSinceAsked = false;
    qint64 mWaitsRunOut = 0; // steps of the waits that ran out since the request's first send
    int mAskedInFlight = 0;  // sends of the request in flight not answered yet
    Answer mInFlightAnswer = Answer::None;
    int mRefusalsMayCome = 0; // late refusals of earlier requests that may still come
    Standing mStanding = Standing::Answering;
};
