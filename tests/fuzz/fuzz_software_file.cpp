// The software-file reader (".gls") on an arbitrary file, for a unit with and without the USB
// enhancement module: an accepted file has a script that ends in "endscript" and a firmware
// section of at least two lines that each fit a firmware message; a refused one leaves no script.
// Every pause step of an accepted script then starts on the update state machine, whatever its
// number says, and its end stays a tick count.

#include "device/Glintar.h"
#include "firmware/ProgramFirmware.h"
#include "support/FirmwareDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kPauseBound = qint64(1) << 62;

void runPauses(ProgramFirmware &firmware, FirmwareTest::ManualTime &time, Glintar &unit)
{
    const QList<ProgramStep> script = firmware.Script;
    for (int i = 0; i < script.size(); ++i) {
        if (script.at(i).command.compare(QLatin1String("pause"), Qt::CaseInsensitive) != 0)
            continue;
        firmware.CurrentStep = i;
        firmware.setUpdateState(7);
        time.ms = 1000;
        firmware.Manager(unit);
        if (firmware.updateState() != 6 || firmware.pauseEndTicks < -kPauseBound ||
            firmware.pauseEndTicks > kPauseBound)
            std::abort();
        time.ms = 2000;
        firmware.Manager(unit); // one tick: the progress and the end test
        firmware.Script = script;
    }
}

void check(ProgramFirmware &firmware, FirmwareTest::ManualTime &time, Glintar &unit, bool wrenlet)
{
    firmware.targetHWVersion = QStringLiteral("12");
    firmware.targetHasWrenlet = wrenlet;
    if (!firmware.ParseSoftwareFile()) {
        if (!firmware.Script.isEmpty())
            std::abort();
        return;
    }
    const QList<ProgramStep> script = firmware.Script;
    if (script.size() < 2 ||
        script.constLast().command.compare(QLatin1String("endscript"), Qt::CaseInsensitive) != 0)
        std::abort();
    if (!firmware.GetHexSection(QStringLiteral("hex")) || firmware.HexLastIndex < 1 ||
        firmware.HexLastIndex != firmware.HexLines.size() - 1)
        std::abort();
    for (const QString &line : std::as_const(firmware.HexLines))
        if (line.toUtf8().size() > ProgramFirmware::kMaxHexLineLength)
            std::abort();
    if (wrenlet && firmware.CheckWrenletUpdate(QStringLiteral("0.0")) &&
        QFile(firmware.wrenletImageFile).size() == 0)
        std::abort();
    runPauses(firmware, time, unit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The file and the module image (written whole, with an fsync that would set the pace) go
    // to memory where the system has a memory-backed folder.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/fuzz_software_file-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_software_file-XXXXXX"));
    static FirmwareTest::ManualTime time;
    static FirmwareTest::RecordingRegistry registry;
    static UnitContext services; // the manual clock; every other service the default
    services.setClock(&time);
    const QString path = dir.filePath(QStringLiteral("update.gls"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const auto unit = Glintar::create(services, nullptr); // simulated: sends nothing
    for (const bool wrenlet : {false, true}) {
        ProgramFirmwareEnvironment env;
        env.registry = &registry;
        env.tempFolder = dir.path();
        ProgramFirmware firmware(std::move(env));
        firmware.softwareFile = path;
        check(firmware, time, *unit, wrenlet);
        registry.calls.clear();
    }
    return 0;
}
