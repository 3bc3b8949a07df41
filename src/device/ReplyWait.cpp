#include "device/ReplyWait.h"

#include <algorithm>

void ReplyWait::asked(bool again)
{
    if (!again) {
        // The other sends of the request before may still be answered: by a refusal only when
        // it was refused or never answered.
        if (mInFlightAnswer != Answer::Reply)
            mRefusalsMayCome += mAskedInFlight;
        mAskedInFlight = 0;
        mInFlightAnswer = Answer::None;
        mWaitsRunOut = 0;
    }
    ++mAskedInFlight;
    mHeardSinceAsked = false;
}

bool ReplyWait::timedOut(qint64 waited)
{
    mWaitsRunOut += waited;
    mScale = std::min(mScale * 2, kMaxScale);
    if (mHeardSinceAsked)
        return false;
    // Nothing at all came for a whole wait: what was asked before is lost, not late.
    mRefusalsMayCome = 0;
    ++mQuietTimeOuts;
    if (mStanding == Standing::Silent || mQuietTimeOuts < kSilentAfter)
        return false;
    mStanding = Standing::Silent;
    return true;
}

bool ReplyWait::heard()
{
    mHeardSinceAsked = true;
    mQuietTimeOuts = 0;
    if (mStanding == Standing::Answering)
        return false;
    mStanding = Standing::Answering;
    return true;
}

void ReplyWait::answered(qint64 waited, qint64 limit, bool refusal)
{
    mRefusalsMayCome = 0;
    mAskedInFlight = std::max(mAskedInFlight - 1, 0);
    mInFlightAnswer = refusal ? Answer::Refusal : Answer::Reply;
    if (mScale > 1 && (mWaitsRunOut + waited) * 4 <= limit)
        mScale /= 2;
}

void ReplyWait::lateRefusalCame()
{
    mRefusalsMayCome = std::max(mRefusalsMayCome - 1, 0);
}
