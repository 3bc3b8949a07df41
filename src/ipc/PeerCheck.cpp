/*
 * Compares the credentials found for a socket first with the current user and then with the
 * expected process, and words the result for a log.
 */
#include "ipc/PeerCheck.h"

PeerCheck::Verdict PeerCheck::check(qintptr descriptor, qint64 expectedPid) const
{
    const auto peer = mSource.ofSocket(descriptor);
    if (!peer)
        return Verdict::UnknownPeer;
    if (peer->uid != mSource.currentUserId())
        return Verdict::OtherUser;
    if (expectedPid != 0 && peer->pid != expectedPid)
        return Verdict::OtherProcess;
    return Verdict::Accepted;
}

QString PeerCheck::describe(qintptr descriptor, Verdict verdict) const
{
    // Looked up again because a Verdict carries no ids; if the lookup fails this time, the text
    // gets a placeholder id.
    const auto peer = mSource.ofSocket(descriptor);
    switch (verdict) {
    case Verdict::Accepted:
        return QStringLiteral("peer accepted");
    case Verdict::UnknownPeer:
        return QStringLiteral("peer unknown");
    case Verdict::OtherUser:
        return QStringLiteral("peer of another user (uid %1)").arg(peer ? peer->uid : -1);
    case Verdict::OtherProcess:
        return QStringLiteral("peer is not our companion (pid %1)").arg(peer ? peer->pid : 0);
    }
    return {};
}
