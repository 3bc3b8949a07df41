#pragma once
// Where a write to a name lands when symbolic links stand at it. A link is followed only when it
// belongs to the user who runs the program or to root: a preferences file kept as a link into
// the user's own dotfiles still works, while a link that another user planted in a folder others
// can write to (a shared folder, a stick, a sticky temporary folder) never makes the program
// write where that user chose, whether the link points at a file or at nothing.
//
// Each link of the chain is opened without being followed (O_PATH | O_NOFOLLOW), its owner read
// from that descriptor and its text read from it too, so the text followed is the text of the
// link whose owner was checked. What remains: folders on the way are resolved by the kernel as
// usual, and the end of the chain may change after it was looked at. The writer renames its new
// file over that end, which replaces whatever stands there then (a link included) and never
// follows it.

#include <QString>

namespace OwnLinks {

struct Result {
    // The name a write replaces: path itself when no link stands at it, else the end of its chain
    // (a name that need not exist yet). Empty when the chain was refused.
    QString target;
    // Why the chain was refused, naming the link ("a symbolic link owned by user 1001 stands at
    // \"/tmp/x\""); empty otherwise.
    QString error;
};

// Follows the links that stand at path, each of which must belong to this process's effective
// user or to root, up to 40 of them. A name that cannot be looked at is handed back as it is, for
// the write to fail on with its own reason.
[[nodiscard]] Result writeTarget(const QString &path);

} // namespace OwnLinks
