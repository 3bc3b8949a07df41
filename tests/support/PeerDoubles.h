#pragma once
// A credential source that answers what the kernel says, except that every peer appears to run
// under another user: drives the refusal of a peer with a foreign user id.

#include "platform/peer/PeerCredentials.h"

#include <optional>

namespace GlintarTest {

class OtherUserSource final : public Peer::CredentialSource {
public:
    std::optional<Peer::Credentials> ofSocket(qintptr fd) const override
    {
        auto c = real.ofSocket(fd);
        if (c)
            c->uid += 1;
        return c;
    }
    qint64 currentUserId() const override { return real.currentUserId(); }
    Peer::SystemCredentialSource real;
};

} // namespace GlintarTest
