// The software file (".gls"): choosing it, checking it against the unit, its firmware section
// and its module image. A file is read whole into memory (bounded) and closed at once, so every
// operation leaves no file open whatever way it returns. The check and the update read the
// sections with the same readers: what the check accepts is what the update sends and writes.

#include "core/BoundedFile.h"
#include "core/VersionCompare.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "firmware/FirmwareTemp.h"
#include "firmware/ProgramFirmware.h"
#include "firmware/SoftwareLineStream.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <type_traits>

using VorloCore::Log;

namespace {

const QString kBadFormat = QStringLiteral("Software file incorrectly formatted.");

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

// A keyword of the file: a line that is the keyword alone, letters compared without regard to
// case. A plain ASCII keyword keeps its letters folded, for comparing plain ASCII lines as bytes.
class Keyword {
public:
    explicit Keyword(QString text) : mText(std::move(text)), mAscii(isAscii(mText))
    {
        if (mAscii) {
            mFolded = mText.toLatin1();
            for (char &c : mFolded)
                c = static_cast<char>(lowerAscii(c));
        }
    }
    [[nodiscard]] const QString &text() const { return mText; }
    [[nodiscard]] bool ascii() const { return mAscii; }
    [[nodiscard]] QByteArrayView folded() const { return mFolded; }

private:
    QString mText;
    bool mAscii;
    QByteArray mFolded;
};

const Keyword kEndscript(QStringLiteral("endscript"));
const Keyword kVstart(QStringLiteral("vstart"));
const Keyword kEnd(QStringLiteral("end"));
const Keyword kModuleHeaderStart(QStringLiteral("startWrenletHeader"));
const Keyword kModuleHeaderEnd(QStringLiteral("endWrenletHeader"));
const Keyword kModuleImageStart(QStringLiteral("startWrenletHex"));
const Keyword kModuleImageEnd(QStringLiteral("endWrenletHex"));

// One line of the file: its bytes, and its text (UTF-8) made once, when it is first needed. A
// line of plain ASCII is compared and split as bytes; any other line as text, as the framework
// compares texts.
class FileLine {
public:
    explicit FileLine(QByteArrayView bytes) : mBytes(bytes), mAscii(isAscii(bytes)) {}

    [[nodiscard]] QByteArrayView bytes() const { return mBytes; }
    [[nodiscard]] bool ascii() const { return mAscii; }
    [[nodiscard]] const QString &text() const
    {
        if (!mHasText) {
            mText = QString::fromUtf8(mBytes.data(), mBytes.size());
            mHasText = true;
        }
        return mText;
    }
    [[nodiscard]] bool is(const Keyword &keyword) const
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
    // The length of the line as UTF-8 text, as a firmware message carries it.
    [[nodiscard]] qsizetype utf8Size() const { return mAscii ? mBytes.size() : text().toUtf8().size(); }
    // Appends the line as UTF-8 text (its bytes, unless they are no valid UTF-8).
    void appendUtf8To(QByteArray &out) const
    {
        if (mAscii)
            out += mBytes;
        else
            out += text().toUtf8();
    }

private:
    QByteArrayView mBytes;
    bool mAscii;
    mutable bool mHasText = false;
    mutable QString mText;
};

// Feeds the lines of the stream to the readers side by side, until each has what it reads or
// the file ends.
template <typename... Readers> void readLines(SoftwareLineStream &stream, Readers &...readers)
{
    while (!stream.atEnd() && !(readers.done() && ...)) {
        const FileLine line(stream.readLineBytes());
        (readers.take(line), ...);
    }
}

// A text that repeats from line to line (most script lines are a few commands and arguments)
// is kept once and shared.
class SharedText {
public:
    const QString &operator()(QByteArrayView latin1)
    {
        if (!mHas || latin1 != mBytes) {
            mBytes = latin1;
            mText = QString::fromLatin1(latin1.data(), latin1.size());
            mHas = true;
        }
        return mText;
    }

private:
    bool mHas = false;
    QByteArrayView mBytes;
    QString mText;
};

// The script and the compatibility block, from the first line of the file: the script up to
// and including "endscript", the line "vstart" right after it, and the block up to "end". The
// verdict is a small number: 1 usable, 5 a script line that is no step, 4 a damaged script, 3 a
// hardware version that is not listed, 2 a unit with the module and a file without module
// support; each later finding overrides the earlier ones. What it builds stays small whatever
// the file holds: a script of more than kMaxSteps steps, or a block of more than kMaxBlockChars
// characters, is damaged, and what lies past those bounds is looked at, not kept.
class ScriptReader {
public:
    // A script is a handful of steps; the bound keeps a file of millions of them a few MiB.
    static constexpr qsizetype kMaxSteps = 4096;
    static constexpr qsizetype kMaxBlockChars = 1024 * 1024;

    explicit ScriptReader(QList<ProgramStep> &script) : mScript(script) {}

    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    Q_ALWAYS_INLINE void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::Script:
            if (mSteps < kMaxSteps)
                takeStep(line);
            else
                mOverlong = true;
            if (line.is(kEndscript))
                mPart = Part::Vstart;
            break;
        case Part::Vstart:
            mVstart = line.is(kVstart);
            mPart = Part::Block;
            break;
        case Part::Block:
            if (line.is(kEnd)) {
                mPart = Part::Done;
                break;
            }
            if (mOverlong || mCompatibility.size() + line.bytes().size() >= kMaxBlockChars) {
                mOverlong = true;
                break;
            }
            if (!mCompatibility.isEmpty())
                mCompatibility += QChar(13);
            mCompatibility += line.text();
            break;
        case Part::Done:
            break;
        }
    }
    [[nodiscard]] int verdict(const QString &hwVersion, bool hasWrenlet) const
    {
        int verdict = mStepless ? 5 : 1;
        // No "endscript", fewer than two steps, or no "vstart" right after the script.
        if (mPart == Part::Script || mSteps < 2 || !mVstart)
            verdict = 4;
        if (mPart != Part::Done) {
            // The file ended before the block did: there is no block to check the unit against.
            verdict = 4;
        } else {
            // An empty hardware version would be "found" in any block.
            if (hwVersion.isEmpty() || !mCompatibility.contains(hwVersion, Qt::CaseInsensitive))
                verdict = 3;
            if (hasWrenlet && !mCompatibility.contains(QLatin1String("WrenletSupport"), Qt::CaseInsensitive))
                verdict = 2;
        }
        // Past a bound the script or the block was not read whole: nothing can be said of it.
        if (mOverlong)
            verdict = 4;
        return verdict;
    }

private:
    enum class Part { Script, Vstart, Block, Done };

    // A line is split by the rule of ProgramStep::stringToStep, as bytes when it is plain ASCII.
    // Once a line is no step the script is refused whatever follows, so the steps after it are
    // counted, not kept.
    void takeStep(const FileLine &line)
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

    QList<ProgramStep> &mScript;
    Part mPart = Part::Script;
    bool mOverlong = false; // the script or the block went past its bound
    bool mStepless = false; // a script line was no step
    qsizetype mSteps = 0;
    bool mVstart = false;
    QString mCompatibility; // the block's lines with a CR between two
    SharedText mCommands;
    SharedText mArguments;
};

// A firmware section, found from the first line of the file: "start " and its name up to the
// next "end", at least two lines, each short enough for a firmware message. The check counts
// the lines; the update keeps them, as text, to send them. A section of more than kMaxLines
// lines is refused, so what the update keeps stays within a few tens of MiB.
class FirmwareSectionReader {
public:
    // About 4 MiB of firmware in S-records of up to 22 bytes; at most 58 characters a line, the
    // lines cost at most 168 bytes each as texts in a list.
    static constexpr qsizetype kMaxLines = 200000;

    FirmwareSectionReader(const QString &name, QStringList *keep)
        : mStart(QStringLiteral("start ") + name), mKeep(keep)
    {
    }
    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    Q_ALWAYS_INLINE void take(const FileLine &line)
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
            if (mFits && line.utf8Size() > ProgramFirmware::kMaxHexLineLength)
                mFits = false;
            if (mKeep && mLines <= kMaxLines)
                mKeep->append(line.text());
            break;
        case Part::Done:
            break;
        }
    }
    [[nodiscard]] bool good() const { return mPart == Part::Done && mLines >= 2 && mFits; }

private:
    enum class Part { Seek, Lines, Done };
    Keyword mStart;
    QStringList *mKeep;
    Part mPart = Part::Seek;
    qsizetype mLines = 0;
    bool mFits = true;
};

// The module sections, when the file has them: the first "startWrenletHeader" of the file up to
// "endWrenletHeader", then the first "startWrenletHex" after it up to "endWrenletHex". The
// update keeps the image, every line followed by CR LF, to write it out. A header of more than
// kMaxHeaderChars characters has no version: a header is a small object, and what a JSON
// document of small values costs is many times its text.
class ModuleReader {
public:
    static constexpr qsizetype kMaxHeaderChars = 64 * 1024;

    explicit ModuleReader(QByteArray *keepImage = nullptr) : mKeepImage(keepImage) {}

    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    Q_ALWAYS_INLINE void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::SeekHeader:
            if (line.is(kModuleHeaderStart))
                mPart = Part::Header;
            break;
        case Part::Header:
            if (line.is(kModuleHeaderEnd)) {
                mHeaderClosed = true;
                mPart = Part::SeekImage;
                break;
            }
            if (mHeaderOverlong || mHeader.size() + line.bytes().size() + 2 > kMaxHeaderChars) {
                mHeaderOverlong = true;
                break;
            }
            mHeader += line.text();
            mHeader += QLatin1StringView("\r\n");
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
    [[nodiscard]] bool hasHeader() const { return mPart != Part::SeekHeader; }
    // The module software version of the image: the header's "version", a text or a number, when
    // the header is closed and a JSON object; nothing otherwise.
    [[nodiscard]] std::optional<QString> version() const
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
    // A closed module image of at least one line.
    [[nodiscard]] bool imageWhole() const { return mPart == Part::Done && mImageLines > 0; }

private:
    enum class Part { SeekHeader, Header, SeekImage, Image, Done };
    QByteArray *mKeepImage;
    Part mPart = Part::SeekHeader;
    QString mHeader; // its lines, each followed by CR LF
    bool mHeaderClosed = false;
    bool mHeaderOverlong = false;
    qsizetype mImageLines = 0;
};

// A module header, when the file has one, must have a version and be followed by a closed,
// non-empty module image. Logs what is wrong.
bool moduleSectionsGood(const ModuleReader &module)
{
    if (!module.hasHeader())
        return true; // no module image: nothing to check
    if (!module.version()) {
        Log(VorloCore::kError, QStringLiteral("Module header is no JSON object with a version."));
        return false;
    }
    if (!module.imageWhole()) {
        Log(VorloCore::kError, QStringLiteral("Module image missing, empty or not closed."));
        return false;
    }
    return true;
}

} // namespace

QString ProgramFirmware::softwareFileName() const
{
    return QFileInfo(softwareFile).fileName();
}

QString ProgramFirmware::imageFolder() const
{
    return mEnv.tempFolder.isEmpty() ? FirmwareTemp::folder() : mEnv.tempFolder;
}

bool ProgramFirmware::LoadSoftwareFile()
{
    softwareFile = mEnv.chooseSoftwareFile
                       ? mEnv.chooseSoftwareFile(QStringLiteral("Choose a Glintar Software File\u2026"))
                       : QString();
    return !softwareFile.isEmpty();
}

bool ProgramFirmware::ChooseSoftwareFile()
{
    // The file is checked into a scratch copy of the script; a cancelled or refused choice puts
    // the accepted file back, with its script and the bytes its check read.
    const QString previousFile = softwareFile;
    const QList<ProgramStep> previousScript = Script;
    FileAsRead previousBytes = mFileAsRead;
    if (LoadSoftwareFile() && ParseSoftwareFile())
        return true;
    softwareFile = previousFile;
    Script = previousScript;
    mFileAsRead = std::move(previousBytes);
    return false;
}

const QByteArray *ProgramFirmware::fileBytes()
{
    if (softwareFile.isEmpty())
        return nullptr;
    if (mFileAsRead.path != softwareFile) {
        mFileAsRead = {};
        BoundedFile::Result read = BoundedFile::read(softwareFile, SoftwareLineStream::maxBytes);
        if (!read)
            return nullptr;
        mFileAsRead = {softwareFile, std::move(read.bytes)};
    }
    return &mFileAsRead.bytes;
}

bool ProgramFirmware::AdvanceToLine(SoftwareLineStream &stream, const QString &marker)
{
    const Keyword keyword(marker);
    while (!stream.atEnd()) {
        if (FileLine(stream.readLineBytes()).is(keyword))
            return true;
    }
    return false;
}

QString ProgramFirmware::ReadUntil(SoftwareLineStream &stream, const QString &marker)
{
    const Keyword keyword(marker);
    QString text;
    while (!stream.atEnd()) {
        const FileLine line(stream.readLineBytes());
        if (line.is(keyword))
            return text;
        text += line.text();
        text += QLatin1StringView("\r\n");
    }
    return {};
}

void ProgramFirmware::rejectFormat()
{
    Script.clear();
    Log(VorloCore::kError, kBadFormat);
    if (mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Stop, kBadFormat);
}

bool ProgramFirmware::ParseSoftwareFile()
{
    Script.clear();
    const QString name = softwareFileName();
    // A check reads the file anew: the choice is made now, with what stands at the name now.
    mFileAsRead = {};
    const QByteArray *bytes = fileBytes();
    if (!bytes) {
        Log(VorloCore::kError, QStringLiteral("File: ") + name + QStringLiteral(" could not be read."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop, QStringLiteral("The software file ") + name +
                                                           QStringLiteral(" could not be read."));
        return false;
    }

    // One pass over the lines feeds the three readers side by side; the sections are checked
    // now, so a broken file is refused before anything is erased.
    SoftwareLineStream stream(*bytes);
    ScriptReader script(Script);
    FirmwareSectionReader hex(QStringLiteral("hex"), nullptr);
    ModuleReader module;
    readLines(stream, script, hex, module);
    const int verdict = script.verdict(targetHWVersion, targetHasWrenlet);

    if (verdict == 4 || verdict == 5) {
        Script.clear();
        Log(VorloCore::kError,
            QStringLiteral("File: ") + name + QStringLiteral(" contained errors in its script."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop,
                                  QStringLiteral("The programming script of the software file ") + name +
                                      QStringLiteral(" appears to be damaged."));
        return false;
    }
    if (verdict == 2 || verdict == 3) {
        Script.clear();
        Log(VorloCore::kError, QStringLiteral("File: ") + name +
                                   QStringLiteral(" appears to be incompatible with this Glintar."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop,
                                  QStringLiteral("The software file ") + name +
                                      QStringLiteral(" is incompatible with this Glintar."));
        return false;
    }

    // The check leaves no section loaded: the update reads it when the script gets there.
    HexLines.clear();
    HexLastIndex = 0;
    if (!hex.good()) {
        Log(VorloCore::kError, kBadFormat);
        rejectFormat();
        return false;
    }
    if (!moduleSectionsGood(module)) {
        rejectFormat();
        return false;
    }
    Log(VorloCore::kInfo, QStringLiteral("File: ") + name + QStringLiteral(" was parsed without errors."));
    return true;
}

bool ProgramFirmware::GetHexSection(const QString &name)
{
    HexLastIndex = 0;
    HexLines.clear();
    if (softwareFile.isEmpty()) {
        Log(VorloCore::kError, QStringLiteral("Software File not specified."));
        return false;
    }
    // The reader of the check over the bytes it read, keeping the lines: the update sends what
    // the check accepted.
    FirmwareSectionReader hex(name, &HexLines);
    if (const QByteArray *bytes = fileBytes()) {
        SoftwareLineStream stream(*bytes);
        readLines(stream, hex);
    }
    HexLastIndex = static_cast<int>(HexLines.size()) - 1;
    if (!hex.good()) {
        Log(VorloCore::kError, kBadFormat);
        return false;
    }
    return true;
}

bool ProgramFirmware::CheckWrenletUpdate(const QString &deviceVersion)
{
    if (softwareFile.isEmpty())
        return false;
    const QByteArray *bytes = fileBytes();
    if (!bytes)
        return false;
    const QString folder = imageFolder();
    if (folder.isEmpty())
        return false;
    const QString image = QDir(folder).filePath(QStringLiteral("wrenlet-update.s19"));
    // The image file exists, empty, whatever follows.
    if (const WholeFile::Result emptied = WholeFile::write(image, {}); !emptied) {
        Log(VorloCore::kError,
            QStringLiteral("Cannot write ") + image + QStringLiteral(": ") + emptied.error);
        return false;
    }
    wrenletImageFile = image;
    // The reader of the check over the bytes it read, keeping the image.
    QByteArray text;
    ModuleReader module(&text);
    SoftwareLineStream stream(*bytes);
    readLines(stream, module);
    const std::optional<QString> version = module.version();
    if (!version || !UpdaterEngine::IsOlderVersion(deviceVersion, *version))
        return false;
    if (mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Note, QStringLiteral("Updating to Wrenlet Version ") + *version);
    if (!module.imageWhole())
        return false;
    if (const WholeFile::Result written = WholeFile::write(image, text); !written) {
        Log(VorloCore::kError,
            QStringLiteral("Cannot write ") + image + QStringLiteral(": ") + written.error);
        return false;
    }
    return true;
}
