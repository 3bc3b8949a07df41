#pragma once
// Where the two programs' IPC sockets live: a folder that only the user can enter, so no other
// user can reach, replace or squat on them. Both programs find it the same way:
//   the variable GLINTAR_IPC_DIR when it is set (tests point it at a temporary folder),
//   else the user's runtime folder (QStandardPaths::RuntimeLocation, $XDG_RUNTIME_DIR).
// The folder must be a directory owned by the user with no access for group or others; a missing
// GLINTAR_IPC_DIR folder is made with mode 0700.
//
// Socket names: Glintar Control listens on "glintar" (Framewick connects), Framewick listens on
// "glintaroculet" (Glintar Control connects).

#include <QString>

namespace SocketFolder {

inline constexpr const char *kOverrideVariable = "GLINTAR_IPC_DIR";
inline constexpr const char *kListenerName = "glintar";
inline constexpr const char *kTalkerName = "glintaroculet";

struct Location {
    QString folder; // absolute, without a trailing slash; empty when error is set
    QString error;  // why no private folder could be had, for a log line
    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// The private folder, checked. Never throws.
[[nodiscard]] Location locate();

// Checks that folder is a directory of the calling user with no group or other access; the
// reason it is not, or empty when it is.
[[nodiscard]] QString checkPrivate(const QString &folder);

// The full socket paths in folder.
[[nodiscard]] QString listenerPath(const QString &folder);
[[nodiscard]] QString talkerPath(const QString &folder);

// Before listening on path: removes a socket file left there by an earlier run, but only when it
// is a socket of the calling user. True when path is free afterwards; false (with why set) when
// something else lies there or the removal failed, which it then leaves alone.
[[nodiscard]] bool removeStaleSocket(const QString &path, QString *why = nullptr);

} // namespace SocketFolder
