/*
 * Answers each figure with a fresh read: names and processor counts through system calls, heap use
 * through mallinfo2, and most memory figures from files under mProcRoot. For those, readSmall
 * fetches the bytes, parseKbTable turns them into numbers by key, and each getter picks its key.
 * Nothing is cached, so figures taken one after another may come from different moments. A file
 * that cannot be opened gives an empty table, in which every lookup yields 0.
 */
#include "platform/crash/ProcSystemFacts.h"

#include <QFile>
#include <QList>
#include <malloc.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
// /proc files read here are a few kB; anything beyond this is not read.
constexpr qint64 kMaxProcFileBytes = 256 * 1024;
} // namespace

ProcSystemFacts::ProcSystemFacts(QString root) : mProcRoot(std::move(root)) {}

QByteArray ProcSystemFacts::readSmall(const QString &relativePath) const
{
    QFile file(mProcRoot + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMaxProcFileBytes);
}

QHash<QString, double> ProcSystemFacts::parseKbTable(const QByteArray &text)
{
    QHash<QString, double> table;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon (-1) and lines with no key before it (0).
        if (colon <= 0)
            continue;
        // simplified() collapses the padding, so "MemTotal:   2048 kB" leaves "2048" and "kB" and
        // is stored as 2097152.
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        if (fields.isEmpty())
            continue;
        bool ok = false;
        const double value = fields.first().toDouble(&ok);
        // Text values, such as the process name in self/status, are left out of the table.
        if (!ok)
            continue;
        const bool kilobytes = fields.size() > 1 && fields.at(1).toLower() == "kb";
        table.insert(QString::fromLatin1(line.left(colon).trimmed()), kilobytes ? value * 1024.0 : value);
    }
    return table;
}

QHash<QString, double> ProcSystemFacts::meminfo() const
{
    return parseKbTable(readSmall(QStringLiteral("meminfo")));
}

QHash<QString, double> ProcSystemFacts::status() const
{
    return parseKbTable(readSmall(QStringLiteral("self/status")));
}

QString ProcSystemFacts::UserName() const
{
    // A user id without a passwd entry falls back to the USER variable.
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString ProcSystemFacts::ComputerName() const
{
    char name[256] = {};
    // Offering one byte less than the buffer keeps the last byte zero, so a truncated name is
    // still terminated.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString ProcSystemFacts::OSName() const
{
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return QString::fromLocal8Bit(names.sysname);
}

QString ProcSystemFacts::OSVersionString() const
{
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return QString::fromLocal8Bit(names.release) + QLatin1Char(' ') + QString::fromLocal8Bit(names.version);
}

int ProcSystemFacts::ProcessorCount() const
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which becomes 0 here.
    return count > 0 ? static_cast<int>(count) : 0;
}

double ProcSystemFacts::PhysicalRAM() const
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Both factors become doubles before the multiplication, so a product too large for long
    // cannot overflow.
    return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) : 0;
}

QString ProcSystemFacts::CommandLine() const
{
    // The arguments are separated by NUL bytes.
    QByteArray raw = readSmall(QStringLiteral("self/cmdline"));
    // The last argument ends in NUL as well; dropping it first avoids a trailing blank.
    if (raw.endsWith('\0'))
        raw.chop(1);
    raw.replace('\0', ' ');
    return QString::fromLocal8Bit(raw);
}

double ProcSystemFacts::RuntimeMemoryUsed() const
{
    const struct mallinfo2 info = mallinfo2();
    // uordblks leaves out the blocks malloc maps separately with mmap; hblkhd adds them.
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

int ProcSystemFacts::MemoryLoad() const
{
    const double total = TotalPhysicalMemory();
    if (total <= 0)
        return 0;
    const double used = total - AvailablePhysicalMemory();
    // Adding 0.5 rounds to the nearest percent: 666 used of 1000 gives 66.6, then 67.1, cut to 67.
    // The two amounts come from separate reads, and the bound keeps the result within 0 to 100.
    const int load = static_cast<int>(used * 100.0 / total + 0.5);
    return qBound(0, load, 100);
}

double ProcSystemFacts::TotalPhysicalMemory() const
{
    return meminfo().value(QStringLiteral("MemTotal"));
}

double ProcSystemFacts::AvailablePhysicalMemory() const
{
    return meminfo().value(QStringLiteral("MemAvailable"));
}

double ProcSystemFacts::TotalPageFileMemory() const
{
    return meminfo().value(QStringLiteral("SwapTotal"));
}

double ProcSystemFacts::AvailablePageFileMemory() const
{
    return meminfo().value(QStringLiteral("SwapFree"));
}

double ProcSystemFacts::TotalVirtualMemory() const
{
    rlimit limit{};
    // The soft limit counts, as it is the one the kernel enforces.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return static_cast<double>(limit.rlim_cur);
    // No limit: the address space of a 64-bit user process (47 bits).
    return sizeof(void *) >= 8 ? 140737488355328.0 : 4294967296.0;
}

double ProcSystemFacts::AvailableVirtualMemory() const
{
    const double available = TotalVirtualMemory() - status().value(QStringLiteral("VmSize"));
    return available > 0 ? available : 0;
}

qint64 ProcSystemFacts::PageFaultCount() const
{
    // Fields 10 and 12 of /proc/self/stat (minor and major faults); the command name (field 2)
    // may hold blanks, so fields are counted after its closing parenthesis.
    const QByteArray stat = readSmall(QStringLiteral("self/stat"));
    // The last parenthesis is taken because the command name may itself contain one.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // After ")" the fields start at 3 (state): minflt is field 10, majflt field 12.
    if (fields.size() < 10)
        return 0;
    // Field n sits at index n - 3, so 10 and 12 are at 7 and 9.
    return fields.at(7).toLongLong() + fields.at(9).toLongLong();
}

double ProcSystemFacts::PeakWorkingSetSize() const
{
    return status().value(QStringLiteral("VmHWM"));
}

double ProcSystemFacts::WorkingSetSize() const
{
    return status().value(QStringLiteral("VmRSS"));
}

double ProcSystemFacts::PagefileUsage() const
{
    return status().value(QStringLiteral("VmSwap"));
}

double ProcSystemFacts::PeakPagefileUsage() const
{
    // Linux keeps no peak of the swapped-out size: the present one is the best lower bound.
    return PagefileUsage();
}
