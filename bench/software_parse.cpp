// Checking a software file (ProgramFirmware::ParseSoftwareFile, the read included) at 8 and
// 16 MiB, the largest file the reader takes, for the shapes that cost the most: a script of pause
// steps, bare line ends in the script and in the compatibility block, many sections before the
// firmware section and the module header, and a module image of long S-record lines. Prints,
// for each shape, the best of a few runs at each size and the ratio of the two, then the line
// for the slowest shape against the mark it should meet: 16 MiB under 1 s and a ratio of at most
// 2.3 (the time grows with the file). Prints the figures; asserts nothing.

#include "core/VorloCore.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/SoftwareLineStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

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
    bool accepted = false;
};

Timing parse(const QString &path, bool wrenlet, int runs)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        ProgramFirmwareEnvironment env;
        ProgramFirmware firmware(std::move(env));
        firmware.targetHWVersion = QStringLiteral("12");
        firmware.targetHasWrenlet = wrenlet;
        firmware.softwareFile = path;
        QElapsedTimer timer;
        timer.start();
        best.accepted = firmware.ParseSoftwareFile();
        best.ms = std::min(best.ms, double(timer.nsecsElapsed()) / 1e6);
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
    constexpr int kRuns = 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.gls"));

    std::printf("Checking a software file, read included (best of %d runs; the reader takes up to %lld "
                "bytes)\n",
                kRuns, static_cast<long long>(SoftwareLineStream::maxBytes));
    const char *slowest = nullptr;
    double slowSmall = 0, slowLarge = -1;
    for (const Shape &shape : kShapes) {
        double ms[2] = {};
        bool accepted[2] = {};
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
            accepted[i] = t.accepted;
        }
        std::printf("  %-24s 8 MiB %8.1f ms, 16 MiB %8.1f ms, ratio %.2f (%s)\n", shape.name, ms[0], ms[1],
                    ms[1] / ms[0], accepted[1] ? "accepted" : "refused");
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
