#include "firmware/SoftwareFileReaders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <type_traits>

namespace SoftwareFile {

namespace {
template <typename Chars> bool isAscii(const Chars &chars)
{
    unsigned any = 0;
    for (const auto c : chars) {
        if constexpr (std::is_same_v<std::remove_cv_t<decltype(c)>, QChar>)
            any |= c.unicode();
        else
            any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

unsigned char lowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}
} // namespace

// The readers' per-line steps are inlined where the check feeds them, in this file (a file of
// 16 MiB may hold millions of lines), and defined for the other callers as any function is: the
// attribute does not make them inline. clang takes the attribute; g++ inlines them at -O2 by
// itself (its build says the library's functions are not replaced at load time) and warns on the
// attribute for a function not declared inline.
#if defined(__clang__)
#define GLINTAR_LINE_STEP [[gnu::always_inline]]
#else
#define GLINTAR_LINE_STEP
#endif

// --- keywords and lines -------------------------------------------------------------------------

Keyword::Keyword(QString text) : mText(std::move(text)), mAscii(isAscii(mText))
{
    if (mAscii) {
        mFolded = mText.toLatin1();
        for (char &c : mFolded)
            c = static_cast<char>(lowerAscii(c));
    }
}

const Keyword kEndscript(QStringLiteral("endscript"));
const Keyword kVstart(QStringLiteral("vstart"));
const Keyword kEnd(QStringLiteral("end"));
const Keyword kModuleHeaderStart(QStringLiteral("startWrenletHeader"));
const Keyword kModuleHeaderEnd(QStringLiteral("endWrenletHeader"));
const Keyword kModuleImageStart(QStringLiteral("startWrenletHex"));
const Keyword kModuleImageEnd(QStringLiteral("endWrenletHex"));

GLINTAR_LINE_STEP FileLine::FileLine(QByteArrayView bytes) : mBytes(bytes), mAscii(isAscii(bytes)) {}

const QString &FileLine::text() const
{
    if (!mHasText) {
        mText = QString::fromUtf8(mBytes.data(), mBytes.size());
        mHasText = true;
    }
    return mText;
}

GLINTAR_LINE_STEP bool FileLine::is(const Keyword &keyword) const
{
    if (mAscii && keyword.ascii()) {
        const QByteArrayView folded = keyword.folded();
        if (mBytes.size() != folded.size())
            return false;
        for (qsizetype i = 0; i < mBytes.size(); ++i) {
            if (lowerAscii(mBytes[i]) != static_cast<unsigned char>(folded[i]))
                return false;
        }
        return true;
    }
    // Every byte gives at most one UTF-16 unit: a line of fewer bytes cannot be the keyword.
    if (mBytes.size() < keyword.text().size())
        return false;
    return text().compare(keyword.text(), Qt::CaseInsensitive) == 0;
}

qsizetype FileLine::utf8Size() const
{
    return mAscii ? mBytes.size() : text().toUtf8().size();
}

void FileLine::appendUtf8To(QByteArray &out) const
{
    if (mAscii)
        out += mBytes;
    else
        out += text().toUtf8();
}

const QString &SharedText::operator()(QByteArrayView latin1)
{
    if (!mHas || latin1 != mBytes) {
        mBytes = latin1;
        mText = QString::fromLatin1(latin1.data(), latin1.size());
        mHas = true;
    }
    return mText;
}

// --- the script and the compatibility block ------------------------------------------------------

GLINTAR_LINE_STEP void ScriptReader::take(const FileLine &line)
{
    switch (mPart) {
    case Part::Script:
        if (mSteps < kMaxSteps)
            takeStep(line);
        else
            mPastBound = Bound::ScriptSteps;
        if (line.is(kEndscript))
            mPart = Part::Vstart;
        break;
    case Part::Vstart:
        mVstart = line.is(kVstart);
        mPart = Part::Block;
        break;
    case Part::Block:
        if (line.is(kEnd))
            mPart = Part::Done;
        else
            takeBlockLine(line);
        break;
    case Part::Done:
        break;
    }
}

void ScriptReader::takeBlockLine(const FileLine &line)
{
    if (mPastBound == Bound::None && !blockTakes(line))
        mPastBound = Bound::BlockChars;
    if (mPastBound != Bound::None)
        return;
    if (!mCompatibility.isEmpty())
        mCompatibility += QChar(13);
    mCompatibility += line.text();
}

bool ScriptReader::blockTakes(const FileLine &line) const
{
    // Every byte gives at most one UTF-16 unit, so a line's text is made only when its bytes
    // could not fit.
    const qsizetype room = kMaxBlockChars - mCompatibility.size() - (mCompatibility.isEmpty() ? 0 : 1);
    if (line.bytes().size() <= room)
        return true;
    return !line.ascii() && line.text().size() <= room;
}

void ScriptReader::takeStep(const FileLine &line)
{
    if (!line.ascii()) {
        ProgramStep step;
        if (!step.stringToStep(line.text())) {
            mStepless = true;
            return;
        }
        ++mSteps;
        if (!mStepless)
            mScript.append(std::move(step));
        return;
    }
    const QByteArrayView bytes = line.bytes();
    const std::optional<qsizetype> blank = ProgramStep::splitAt(bytes, ' ');
    if (!blank) {
        mStepless = true;
        return;
    }
    ++mSteps;
    if (mStepless)
        return;
    ProgramStep step;
    if (*blank < 0) {
        step.command = mCommands(bytes);
    } else {
        step.command = mCommands(bytes.first(*blank));
        step.argument = mArguments(bytes.sliced(*blank + 1));
    }
    mScript.append(std::move(step));
}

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

// --- the firmware section -------------------------------------------------------------------------

FirmwareSectionReader::FirmwareSectionReader(const QString &name, QStringList *keep)
    : mStart(QStringLiteral("start ") + name), mKeep(keep)
{
}

GLINTAR_LINE_STEP void FirmwareSectionReader::take(const FileLine &line)
{
    switch (mPart) {
    case Part::Seek:
        if (line.is(mStart))
            mPart = Part::Lines;
        break;
    case Part::Lines:
        if (line.is(kEnd)) {
            mPart = Part::Done;
            break;
        }
        if (++mLines > kMaxLines)
            mFits = false;
        if (mFits && line.utf8Size() > kMaxHexLineLength)
            mFits = false;
        if (mKeep && mLines <= kMaxLines)
            mKeep->append(line.text());
        break;
    case Part::Done:
        break;
    }
}

// --- the module sections --------------------------------------------------------------------------

GLINTAR_LINE_STEP void ModuleReader::take(const FileLine &line)
{
    switch (mPart) {
    case Part::SeekHeader:
        if (line.is(kModuleHeaderStart))
            mPart = Part::Header;
        break;
    case Part::Header:
        takeHeaderLine(line);
        break;
    case Part::SeekImage:
        if (line.is(kModuleImageStart))
            mPart = Part::Image;
        break;
    case Part::Image:
        if (line.is(kModuleImageEnd)) {
            mPart = Part::Done;
            break;
        }
        ++mImageLines;
        if (mKeepImage) {
            line.appendUtf8To(*mKeepImage);
            *mKeepImage += "\r\n";
        }
        break;
    case Part::Done:
        break;
    }
}

void ModuleReader::takeHeaderLine(const FileLine &line)
{
    if (line.is(kModuleHeaderEnd)) {
        mHeaderClosed = true;
        mPart = Part::SeekImage;
        return;
    }
    if (mHeaderOverlong || mHeader.size() + line.bytes().size() + 2 > kMaxHeaderChars) {
        mHeaderOverlong = true;
        return;
    }
    mHeader += line.text();
    mHeader += QLatin1StringView("\r\n");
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

// --- the check -------------------------------------------------------------------------------------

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
