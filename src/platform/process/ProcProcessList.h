#pragma once
// The process list of this machine, read from /proc. Only the current user's processes are
// listed: another user's copy of the program is no reason to refuse, and their details are
// not ours to read.

#include "platform/process/ProcessList.h"

namespace Process {

class ProcProcessList final : public ProcessList {
public:
    // procRoot is the /proc folder (a test may point it elsewhere).
    explicit ProcProcessList(QString procRoot = QStringLiteral("/proc"));
    [[nodiscard]] qint64 currentProcessId() const override;
    // Throws std::runtime_error when procRoot cannot be listed.
    [[nodiscard]] std::vector<ProcessEntry> processes() const override;

private:
    QString mProcRoot;
};

} // namespace Process
