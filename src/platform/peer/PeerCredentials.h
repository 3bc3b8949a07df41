#pragma once
// The operating-system facts the two programs check before they trust a local socket: the user
// and process on the other end of a connected socket, the calling user, and whether a file is a
// socket that belongs to that user. The real source asks the kernel (SO_PEERCRED); tests hand in
// a source that answers what they need.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace Peer {

struct Credentials {
    qint64 pid = 0;
    qint64 uid = -1;
};

class CredentialSource {
public:
    virtual ~CredentialSource() = default;
    // The process and user that hold the other end of the connected local socket descriptor;
    // nullopt when the kernel cannot tell (not a socket, not connected, descriptor closed).
    [[nodiscard]] virtual std::optional<Credentials> ofSocket(qintptr descriptor) const = 0;
    // The real user id of the calling process.
    [[nodiscard]] virtual qint64 currentUserId() const = 0;
};

// The kernel's answers.
class SystemCredentialSource final : public CredentialSource {
public:
    [[nodiscard]] std::optional<Credentials> ofSocket(qintptr descriptor) const override;
    [[nodiscard]] qint64 currentUserId() const override;
};

// The id of the process that started the calling one (Framewick checks its peer against it).
[[nodiscard]] qint64 parentProcessId();

// True when path names a socket file (not following a symbolic link) owned by the calling user.
// False for anything else, a missing file included.
[[nodiscard]] bool isOwnSocketFile(const QString &path);

} // namespace Peer
