#include "firmware/SoftwareFileReaders.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace SoftwareFile {

Verdict ScriptReader::verdict(const QString &hwVersion, bool hasWrenlet) const
{
    Verdict verdict = mStepless ? Verdict::LineNotAStep : Verdict::Usable;
    // No "endscript", fewer than two steps, or no "vstart" right after the script.
    if (mPart == Part::Script || mSteps < 2 || !mVstart)
        verdict = Verdict::DamagedScript;
    if (mPart != Part::Done) {
        // The file ended before the block did: there is no block to check the unit against.
        verdict = Verdict::DamagedScript;
    } else {
        // An empty hardware version would be "found" in any block.
        if (hwVersion.isEmpty() || !mCompatibility.contains(hwVersion, Qt::CaseInsensitive))
            verdict = Verdict::HardwareNotListed;
        if (hasWrenlet && !mCompatibility.contains(QLatin1String("WrenletSupport"), Qt::CaseInsensitive))
            verdict = Verdict::NoModuleSupport;
    }
    // Past a bound the script or the block was not read whole: nothing can be said of it.
    if (mPastBound != Bound::None)
        verdict = Verdict::DamagedScript;
    return verdict;
}

std::optional<QString> ModuleReader::version() const
{
    if (!mHeaderClosed || mHeaderOverlong)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(mHeader.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QLatin1String("version"));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return std::nullopt;
}

ModuleSections moduleSections(const ModuleReader &module)
{
    if (!module.hasHeader())
        return ModuleSections::Absent;
    if (!module.version())
        return ModuleSections::NoVersion;
    if (!module.imageWhole())
        return ModuleSections::NoImage;
    return ModuleSections::Good;
}

Check check(const QByteArray &bytes, const QString &hwVersion, bool hasWrenlet)
{
    // One pass over the lines feeds the three readers side by side.
    Check found;
    SoftwareLineStream stream(bytes);
    ScriptReader script(found.script);
    FirmwareSectionReader hex(QStringLiteral("hex"), nullptr);
    ModuleReader module;
    readLines(stream, script, hex, module);
    found.verdict = script.verdict(hwVersion, hasWrenlet);
    found.firmwareSectionGood = hex.good();
    found.module = moduleSections(module);
    for (const Bound bound : {script.pastBound(), hex.pastBound(), module.pastBound()}) {
        if (found.pastBound == Bound::None)
            found.pastBound = bound;
    }
    return found;
}

} // namespace SoftwareFile
