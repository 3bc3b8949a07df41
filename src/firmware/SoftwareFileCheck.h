#pragma once
// What the check of a software file (".gls") finds, for a unit: the verdict on its script and
// compatibility block, the steps of its script, whether its firmware section is whole, what its
// module sections say, and the bound of the program it went past. The readers that find it are
// in SoftwareFileReaders.h.

#include "firmware/ProgramStep.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace SoftwareFile {

// The check's verdict on the script and the compatibility block.
enum class Verdict {
    Usable = 1,
    NoModuleSupport = 2,   // a unit with the module and a file without module support
    HardwareNotListed = 3, // the unit's hardware version is not in the block
    DamagedScript = 4,
    LineNotAStep = 5, // a script line that is no step
};

// The bound of the program a file went past: whatever else it holds, it is too large to be
// checked or used (a bound keeps what the readers build small whatever the file holds).
enum class Bound {
    None,
    FileBytes,         // the file: SoftwareLineStream::maxBytes
    ScriptSteps,       // the script: ScriptReader::kMaxSteps
    BlockChars,        // the compatibility block: ScriptReader::kMaxBlockChars
    FirmwareLines,     // the firmware section: FirmwareSectionReader::kMaxLines
    ModuleHeaderChars, // the module header: ModuleReader::kMaxHeaderChars
};

// What the module sections say, when the file has them.
enum class ModuleSections {
    Absent, // no module header: nothing to check
    Good,   // a header with a version, followed by a closed image of at least one line
    NoVersion,
    NoImage,
};

// The longest S-record line a firmware message holds (type byte, line, zero byte in 60).
inline constexpr int kMaxHexLineLength = 58;

// The whole check of a file's bytes for a unit: the verdict with the script's steps (kept only
// while no line was refused), whether the firmware section "hex" is whole, the module sections,
// and the first bound of the program the file went past (the file is then refused for that alone).
struct Check {
    Verdict verdict = Verdict::DamagedScript;
    Bound pastBound = Bound::None;
    QList<ProgramStep> script;
    bool firmwareSectionGood = false;
    ModuleSections module = ModuleSections::Absent;
};

// Checks the file's bytes for a unit of hardware version hwVersion, with the module or without,
// in one pass. Logs nothing and touches no file.
[[nodiscard]] Check check(const QByteArray &bytes, const QString &hwVersion, bool hasWrenlet);

} // namespace SoftwareFile
