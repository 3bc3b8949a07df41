#pragma once
// The list of running processes, as the single-instance check reads it: each process once, with
// its id and its name. The real list comes from /proc; tests hand in a fixed list.

#include <QString>
#include <vector>

namespace Process {

struct ProcessEntry {
    qint64 id = 0;
    QString name; // the executable's file name, e.g. "glintar-control"
};

class ProcessList {
public:
    virtual ~ProcessList() = default;
    // Id of the calling process.
    [[nodiscard]] virtual qint64 currentProcessId() const = 0;
    // Every process the list can see, once each. Throws std::runtime_error when the list
    // cannot be read at all.
    [[nodiscard]] virtual std::vector<ProcessEntry> processes() const = 0;
};

} // namespace Process
