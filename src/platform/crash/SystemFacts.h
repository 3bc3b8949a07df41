#pragma once
// The system, machine-memory and process-memory figures a bug report lists. The real figures
// come from /proc and sysconf (ProcSystemFacts); tests hand in fixed ones. Byte counts are
// doubles because the report formats them as such; a counter this platform does not keep
// reads 0. No call fails: a figure that cannot be read reads 0 or the empty text.

#include <QString>
#include <QtGlobal>

class SystemFacts {
public:
    virtual ~SystemFacts() = default;

    [[nodiscard]] virtual QString UserName() const = 0;
    [[nodiscard]] virtual QString ComputerName() const = 0;
    [[nodiscard]] virtual QString OSName() const = 0;
    [[nodiscard]] virtual QString OSVersionString() const = 0;
    [[nodiscard]] virtual int ProcessorCount() const = 0;
    [[nodiscard]] virtual double PhysicalRAM() const = 0;
    // The process command line, its arguments joined by blanks.
    [[nodiscard]] virtual QString CommandLine() const = 0;
    // The heap in use by the program, in bytes, and its count of live objects.
    [[nodiscard]] virtual double RuntimeMemoryUsed() const = 0;
    [[nodiscard]] virtual qint64 RuntimeObjectCount() const = 0;

    // The whole machine: memory load in percent (0 to 100) and the totals and free amounts.
    [[nodiscard]] virtual int MemoryLoad() const = 0;
    [[nodiscard]] virtual double TotalPhysicalMemory() const = 0;
    [[nodiscard]] virtual double AvailablePhysicalMemory() const = 0;
    [[nodiscard]] virtual double TotalPageFileMemory() const = 0;
    [[nodiscard]] virtual double AvailablePageFileMemory() const = 0;
    [[nodiscard]] virtual double TotalVirtualMemory() const = 0;
    [[nodiscard]] virtual double AvailableVirtualMemory() const = 0;

    // This process.
    [[nodiscard]] virtual qint64 PageFaultCount() const = 0;
    [[nodiscard]] virtual double PeakWorkingSetSize() const = 0;
    [[nodiscard]] virtual double WorkingSetSize() const = 0;
    [[nodiscard]] virtual double QuotaPeakPagedPoolUsage() const = 0;
    [[nodiscard]] virtual double QuotaPagedPoolUsage() const = 0;
    [[nodiscard]] virtual double QuotaPeakNonPagedPoolUsage() const = 0;
    [[nodiscard]] virtual double QuotaNonPagedPoolUsage() const = 0;
    [[nodiscard]] virtual double PagefileUsage() const = 0;
    [[nodiscard]] virtual double PeakPagefileUsage() const = 0;
};
