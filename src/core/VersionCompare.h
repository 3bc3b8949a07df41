#pragma once
// Version texts compared as runs of ASCII digits ("3.2.10" is newer than "3.2.2"). Used by the
// update feed reader (running program against the feed) and by the firmware update (the unit's
// module against the software file's).

#include <QString>

namespace UpdaterEngine {

// True when version text a is older than version text b. Every maximal run of ASCII digits is
// one decimal number (leading zeros do not count; a run beyond the 64-bit range saturates at
// INT64_MAX); everything else only separates runs. The shorter list is padded with zeros; the
// first differing run decides, and when all are equal a is older exactly when it had fewer runs
// ("1.2" is older than "1.2.0"). Pure; never fails.
[[nodiscard]] bool IsOlderVersion(const QString &a, const QString &b);

} // namespace UpdaterEngine
