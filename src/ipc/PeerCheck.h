#pragma once
// The test both programs make on a local socket before they read from it or write to it: the
// other end must belong to our own user and, where known, be the one process we expect (the
// child we started; for Framewick, the program that started it, Peer::parentProcessId()). The
// credential source is handed in, so tests can play another user.

#include "platform/peer/PeerCredentials.h"

#include <QString>
#include <QtGlobal>

class PeerCheck {
public:
    enum class Verdict { Accepted, UnknownPeer, OtherUser, OtherProcess };

    // credentials is not owned and must outlive the check.
    explicit PeerCheck(const Peer::CredentialSource &credentials) : mSource(credentials) {}

    // Checks the peer of the connected socket descriptor. expectedPid 0 accepts any process of
    // our user.
    [[nodiscard]] Verdict check(qintptr descriptor, qint64 expectedPid) const;

    // A short text for the log: "peer of another user (uid 1001)" and the like.
    [[nodiscard]] QString describe(qintptr descriptor, Verdict verdict) const;

private:
    const Peer::CredentialSource &mSource;
};
