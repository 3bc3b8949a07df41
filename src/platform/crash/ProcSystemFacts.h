#pragma once
// The figures of this machine and process from /proc, sysconf, uname and the C library:
// /proc/meminfo for the machine (swap stands for the page file, the address space for virtual
// memory), /proc/self/status and /proc/self/stat for the process (resident set for the working
// set, swapped-out pages for the page-file usage). Paged and non-paged pool quotas and the
// live-object count have no counterpart here and read 0. Each figure is read when asked for.

#include "platform/crash/SystemFacts.h"

#include <QHash>

class ProcSystemFacts final : public SystemFacts {
public:
    // procRoot: the proc file system ("/proc"; a folder of fixture files in tests).
    explicit ProcSystemFacts(QString procRoot = QStringLiteral("/proc"));

    [[nodiscard]] QString UserName() const override;
    [[nodiscard]] QString ComputerName() const override;
    [[nodiscard]] QString OSName() const override;
    [[nodiscard]] QString OSVersionString() const override;
    [[nodiscard]] int ProcessorCount() const override;
    [[nodiscard]] double PhysicalRAM() const override;
    [[nodiscard]] QString CommandLine() const override;
    [[nodiscard]] double RuntimeMemoryUsed() const override;
    [[nodiscard]] qint64 RuntimeObjectCount() const override { return 0; }

    [[nodiscard]] int MemoryLoad() const override;
    [[nodiscard]] double TotalPhysicalMemory() const override;
    [[nodiscard]] double AvailablePhysicalMemory() const override;
    [[nodiscard]] double TotalPageFileMemory() const override;
    [[nodiscard]] double AvailablePageFileMemory() const override;
    [[nodiscard]] double TotalVirtualMemory() const override;
    [[nodiscard]] double AvailableVirtualMemory() const override;

    [[nodiscard]] qint64 PageFaultCount() const override;
    [[nodiscard]] double PeakWorkingSetSize() const override;
    [[nodiscard]] double WorkingSetSize() const override;
    [[nodiscard]] double QuotaPeakPagedPoolUsage() const override { return 0; }
    [[nodiscard]] double QuotaPagedPoolUsage() const override { return 0; }
    [[nodiscard]] double QuotaPeakNonPagedPoolUsage() const override { return 0; }
    [[nodiscard]] double QuotaNonPagedPoolUsage() const override { return 0; }
    [[nodiscard]] double PagefileUsage() const override;
    [[nodiscard]] double PeakPagefileUsage() const override;

    // "Key:   1234 kB" lines into bytes by key; a line without "kB" keeps its number.
    [[nodiscard]] static QHash<QString, double> parseKbTable(const QByteArray &text);

private:
    [[nodiscard]] QHash<QString, double> meminfo() const;
    [[nodiscard]] QHash<QString, double> status() const;
    [[nodiscard]] QByteArray readSmall(const QString &relativePath) const;
    QString mProcRoot;
};
