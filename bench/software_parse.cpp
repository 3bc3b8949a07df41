// Checking a software file (ProgramFirmware::ParseSoftwareFile, the read included) at 8 and
// 16 MiB, the largest file the reader takes, for the shapes that cost the most: a script of pause
// steps, bare line ends in the script and in the compatibility block, many sections before the
// firmware section and the module header, and a module image of long S-record lines. Each check
// runs in a fresh process, as the first check of a file in the program does. Prints, for each
// shape, the best of a few runs at each size, the ratio of the two, the page faults of the
// checks (memory new to the process; on a virtual machine each can cost tens of microseconds) and
// the 16 MiB check in memory the process already holds, then the line for the slowest shape
// against the mark it should meet: 16 MiB under 1 s and a ratio of at most 2.3 (the time grows
// with the file). Prints the figures; asserts nothing.

#include "core/VorloCore.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/SoftwareLineStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;
const QByteArray kHead =
    "gokernel\npause 5\nerase\nhexdump\nreset\nendscript\nvstart\nHW 12\nWrenletSupport\nend\n";
const QByteArray kHex =
    "start hex\nS00600004844521B\nS1130000285F245F2212226A000424290008237C2A\nS9030000FC\nend\n";
const QByteArray kModuleHeader = "startWrenletHeader\n{\"version\": \"2.2\"}\nendWrenletHeader\n";

// head, then `unit` repeated while the file stays within size, then tail.
QByteArray fill(qsizetype size, const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    QByteArray bytes;
    bytes.reserve(size);
    bytes += head;
    const qsizetype room = size - head.size() - tail.size();
    for (qsizetype i = 0; i + unit.size() <= room; i += unit.size())
        bytes += unit;
    bytes += tail;
    return bytes;
}

struct Shape {
    const char *name;
    bool wrenlet;
    std::function<QByteArray(qsizetype)> make;
};

QByteArray longSRecordLine()
{
    QByteArray line = "S3";
    while (line.size() < 4094)
        line += "0123456789ABCDEF";
    line.truncate(4094);
    return line + "\r\n";
}

const Shape kShapes[] = {
    {"pause lines, accepted", false,
     [](qsizetype size) { return fill(size, {}, "pause 5\n", "endscript\nvstart\nHW 12\nend\n" + kHex); }},
    {"pause lines, no end", false, [](qsizetype size) { return fill(size, {}, "pause 5\n", {}); }},
    {"bare CRs", false, [](qsizetype size) { return fill(size, {}, "\r", {}); }},
    {"bare LFs in the block", false,
     [](qsizetype size) { return fill(size, "gokernel\nendscript\nvstart\n", "\n", "HW 12\nend\n" + kHex); }},
    {"many sections", true,
     [](qsizetype size) {
         return fill(size, kHead, "start other\nS0030000FC\nS9030000FC\nend\n",
                     kHex + kModuleHeader + "startWrenletHex\nS0030000FC\nendWrenletHex\n");
     }},
    {"long S-record lines", true,
     [](qsizetype size) {
         return fill(size, kHead + kHex + kModuleHeader + "startWrenletHex\r\n", longSRecordLine(),
                     "endWrenletHex\r\n");
     }},
};

struct Timing {
    double ms = 1e18;
    double cpuMs = 0; // processor time of the check, user and system
    long faults = 0;  // minor page faults of the check
    bool accepted = false;
};

rusage usageNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

double cpuMs(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// One check in this process, as the program makes it the first time a user picks the file.
Timing parseOnce(const QString &path, bool wrenlet)
{
    ProgramFirmwareEnvironment env;
    ProgramFirmware firmware(std::move(env));
    firmware.targetHWVersion = QStringLiteral("12");
    firmware.targetHasWrenlet = wrenlet;
    firmware.softwareFile = path;
    Timing t;
    const rusage before = usageNow();
    QElapsedTimer timer;
    timer.start();
    t.accepted = firmware.ParseSoftwareFile();
    t.ms = double(timer.nsecsElapsed()) / 1e6;
    const rusage after = usageNow();
    t.cpuMs = cpuMs(after) - cpuMs(before);
    t.faults = after.ru_minflt - before.ru_minflt;
    return t;
}

// The best of runs checks, each in a process of its own, so that no check finds the memory an
// earlier one left behind; warm: the second check in a process whose allocator keeps the memory
// of the first, the check's own cost without the page faults of memory new to the process.
Timing parse(const QString &path, bool wrenlet, int runs, bool warm = false)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {warm ? QStringLiteral("--warm") : QStringLiteral("--check"), path,
                     wrenlet ? QStringLiteral("1") : QStringLiteral("0")});
        if (!child.waitForFinished(600'000))
            continue;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 4)
            continue;
        const double ms = fields.at(0).toDouble();
        if (ms < best.ms) {
            best.ms = ms;
            best.cpuMs = fields.at(1).toDouble();
            best.faults = fields.at(2).toLong();
            best.accepted = fields.at(3) == "1";
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As in a release build: level 3 and above only, and nowhere to print them here.
    VorloCore::logLevel = VorloCore::kError;
    VorloCore::setDebugLogSink([](const QString &) {});
    const QStringList args = app.arguments();
    if (args.size() == 4 &&
        (args.at(1) == QLatin1String("--check") || args.at(1) == QLatin1String("--warm"))) {
        const bool wrenlet = args.at(3) == QLatin1String("1");
        if (args.at(1) == QLatin1String("--warm")) {
            mallopt(M_MMAP_MAX, 0);
            mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
            (void)parseOnce(args.at(2), wrenlet);
        }
        const Timing t = parseOnce(args.at(2), wrenlet);
        std::printf("%.3f %.3f %ld %d\n", t.ms, t.cpuMs, t.faults, t.accepted ? 1 : 0);
        return 0;
    }
    constexpr int kRuns = 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.gls"));

    std::printf("Checking a software file, read included (best of %d runs, each in a fresh process; the "
                "reader takes up to %lld bytes)\n",
                kRuns, static_cast<long long>(SoftwareLineStream::maxBytes));
    const char *slowest = nullptr;
    double slowSmall = 0, slowLarge = -1;
    // An argument picks the shapes whose names contain it.
    const QString only = args.size() > 1 ? args.at(1) : QString();
    for (const Shape &shape : kShapes) {
        if (!QString::fromLatin1(shape.name).contains(only))
            continue;
        double ms[2] = {};
        long faults[2] = {};
        bool accepted[2] = {};
        double cpu[2] = {};
        Timing warm;
        for (int i = 0; i < 2; ++i) {
            const QByteArray bytes = shape.make((i + 1) * 8 * kMiB);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
                std::printf("cannot write %s\n", qPrintable(path));
                return 0;
            }
            file.close();
            const Timing t = parse(path, shape.wrenlet, kRuns);
            ms[i] = t.ms;
            faults[i] = t.faults;
            cpu[i] = t.cpuMs;
            accepted[i] = t.accepted;
            if (i == 1)
                warm = parse(path, shape.wrenlet, kRuns, true);
        }
        std::printf("  %-22s 8 MiB %7.1f ms, 16 MiB %7.1f ms, ratio %.2f (%s)\n", shape.name, ms[0], ms[1],
                    ms[1] / ms[0], accepted[1] ? "accepted" : "refused");
        std::printf("  %-22s processor time %.1f ms, %.1f ms; page faults %ld, %ld; 16 MiB in memory already "
                    "mapped: %.1f ms, processor time %.1f ms\n",
                    "", cpu[0], cpu[1], faults[0], faults[1], warm.ms, warm.cpuMs);
        if (accepted[0] != accepted[1])
            std::printf("    the two sizes were not judged alike\n");
        if (ms[1] > slowLarge) {
            slowest = shape.name;
            slowSmall = ms[0];
            slowLarge = ms[1];
        }
    }
    std::printf("slowest shape: %s; mark: 16 MiB under 1000 ms, ratio at most 2.3\n", slowest);
    std::printf("gls parse: 8 MiB %.0f ms, 16 MiB %.0f ms, ratio %.2f\n", slowSmall, slowLarge,
                slowLarge / slowSmall);
    return 0;
}
