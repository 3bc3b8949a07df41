// The software file (".gls"): choosing it, checking it against the unit, its firmware section
// and its module image. A file is read whole into memory (bounded) and closed at once, so every
// operation leaves no file open whatever way it returns.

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

using VorloCore::Log;

namespace {

bool sameKey(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

const QString kBadFormat = QStringLiteral("Software file incorrectly formatted.");

bool isAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

unsigned char lowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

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
    // The whole line is the keyword, letters compared without regard to case.
    [[nodiscard]] bool is(QLatin1StringView keyword) const
    {
        if (mAscii) {
            if (mBytes.size() != keyword.size())
                return false;
            for (qsizetype i = 0; i < mBytes.size(); ++i) {
                if (lowerAscii(mBytes[i]) != lowerAscii(keyword[i].toLatin1()))
                    return false;
            }
            return true;
        }
        // Every byte gives at most one UTF-16 unit: a line of fewer bytes cannot be the keyword.
        if (mBytes.size() < keyword.size())
            return false;
        return text().compare(keyword, Qt::CaseInsensitive) == 0;
    }
    // The length of the line as UTF-8 text, as a firmware message carries it.
    [[nodiscard]] qsizetype utf8Size() const { return mAscii ? mBytes.size() : text().toUtf8().size(); }

private:
    QByteArrayView mBytes;
    bool mAscii;
    mutable bool mHasText = false;
    mutable QString mText;
};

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
// support; each later finding overrides the earlier ones.
class ScriptReader {
public:
    explicit ScriptReader(QList<ProgramStep> &script) : mScript(script) {}

    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::Script:
            takeStep(line);
            if (line.is(QLatin1StringView("endscript")))
                mPart = Part::Vstart;
            break;
        case Part::Vstart:
            mVstart = line.is(QLatin1StringView("vstart"));
            mPart = Part::Block;
            break;
        case Part::Block:
            if (line.is(QLatin1StringView("end"))) {
                mPart = Part::Done;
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
        return verdict;
    }

private:
    enum class Part { Script, Vstart, Block, Done };

    // A step is one field (a command) or two split at a single blank; an empty line or one of
    // three or more fields is none. Once a line is no step the script is refused whatever
    // follows, so the steps after it are counted, not kept.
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
        const qsizetype blank = bytes.indexOf(' ');
        if (bytes.isEmpty() || (blank >= 0 && bytes.sliced(blank + 1).contains(' '))) {
            mStepless = true;
            return;
        }
        ++mSteps;
        if (mStepless)
            return;
        ProgramStep step;
        if (blank < 0) {
            step.command = mCommands(bytes);
        } else {
            step.command = mCommands(bytes.first(blank));
            step.argument = mArguments(bytes.sliced(blank + 1));
        }
        mScript.append(std::move(step));
    }

    QList<ProgramStep> &mScript;
    Part mPart = Part::Script;
    bool mStepless = false; // a script line was no step
    qsizetype mSteps = 0;
    bool mVstart = false;
    QString mCompatibility; // the block's lines with a CR between two
    SharedText mCommands;
    SharedText mArguments;
};

// The firmware section, found from the first line of the file: "start hex" up to the next
// "end", at least two lines, each short enough for a firmware message.
class HexSectionReader {
public:
    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::Seek:
            if (line.is(QLatin1StringView("start hex")))
                mPart = Part::Lines;
            break;
        case Part::Lines:
            if (line.is(QLatin1StringView("end"))) {
                mPart = Part::Done;
                break;
            }
            ++mLines;
            if (mFits && line.utf8Size() > ProgramFirmware::kMaxHexLineLength)
                mFits = false;
            break;
        case Part::Done:
            break;
        }
    }
    [[nodiscard]] bool good() const { return mPart == Part::Done && mLines >= 2 && mFits; }

private:
    enum class Part { Seek, Lines, Done };
    Part mPart = Part::Seek;
    qsizetype mLines = 0;
    bool mFits = true;
};

// The module sections, when the file has them: the first "startWrenletHeader" of the file up to
// "endWrenletHeader", then the first "startWrenletHex" after it up to "endWrenletHex".
class ModuleReader {
public:
    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::SeekHeader:
            if (line.is(QLatin1StringView("startWrenletHeader")))
                mPart = Part::Header;
            break;
        case Part::Header:
            if (line.is(QLatin1StringView("endWrenletHeader"))) {
                mHeaderClosed = true;
                mPart = Part::SeekImage;
                break;
            }
            mHeader += line.text();
            mHeader += QLatin1StringView("\r\n");
            break;
        case Part::SeekImage:
            if (line.is(QLatin1StringView("startWrenletHex")))
                mPart = Part::Image;
            break;
        case Part::Image:
            if (line.is(QLatin1StringView("endWrenletHex")))
                mPart = Part::Done;
            else
                ++mImageLines;
            break;
        case Part::Done:
            break;
        }
    }
    // A module header, when the file has one, must be whole JSON with a "version", and be
    // followed by a closed, non-empty module image. Logs what is wrong.
    [[nodiscard]] bool good() const
    {
        if (mPart == Part::SeekHeader)
            return true; // no module image: nothing to check
        const QString header = mHeaderClosed ? mHeader : QString();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(header.toUtf8(), &error);
        if (header.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject() ||
            !document.object().contains(QLatin1String("version"))) {
            Log(VorloCore::kError, QStringLiteral("Module header is no JSON object with a version."));
            return false;
        }
        if (mPart != Part::Done || mImageLines == 0) {
            Log(VorloCore::kError, QStringLiteral("Module image missing, empty or not closed."));
            return false;
        }
        return true;
    }

private:
    enum class Part { SeekHeader, Header, SeekImage, Image, Done };
    Part mPart = Part::SeekHeader;
    QString mHeader; // its lines, each followed by CR LF
    bool mHeaderClosed = false;
    qsizetype mImageLines = 0;
};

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

bool ProgramFirmware::AdvanceToLine(SoftwareLineStream &stream, const QString &marker)
{
    while (!stream.atEnd()) {
        if (stream.readLine().compare(marker, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ProgramFirmware::ReadUntil(SoftwareLineStream &stream, const QString &marker)
{
    QString text;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.compare(marker, Qt::CaseInsensitive) == 0)
            return text;
        text += line + QStringLiteral("\r\n");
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
    SoftwareLineStream stream({});
    if (softwareFile.isEmpty() || !SoftwareLineStream::open(softwareFile, stream)) {
        Log(VorloCore::kError, QStringLiteral("File: ") + name + QStringLiteral(" could not be read."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop, QStringLiteral("The software file ") + name +
                                                           QStringLiteral(" could not be read."));
        return false;
    }

    // One pass over the lines feeds the three readers side by side; the sections are checked
    // now, so a broken file is refused before anything is erased.
    ScriptReader script(Script);
    HexSectionReader hex;
    ModuleReader module;
    while (!stream.atEnd() && !(script.done() && hex.done() && module.done())) {
        const FileLine line(stream.readLineBytes());
        script.take(line);
        hex.take(line);
        module.take(line);
    }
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
    if (!module.good()) {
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
    SoftwareLineStream stream({});
    bool found = false;
    bool closed = false;
    if (SoftwareLineStream::open(softwareFile, stream)) {
        found = AdvanceToLine(stream, QStringLiteral("start ") + name);
        while (found && !stream.atEnd()) {
            const QString line = stream.readLine();
            if (sameKey(line, "end")) {
                closed = true;
                break;
            }
            HexLines.append(line);
        }
    }
    HexLastIndex = static_cast<int>(HexLines.size()) - 1;
    bool fits = true;
    for (const QString &line : std::as_const(HexLines)) {
        if (line.toUtf8().size() > kMaxHexLineLength)
            fits = false;
    }
    if (!found || !closed || HexLastIndex < 1 || !fits) {
        Log(VorloCore::kError, kBadFormat);
        return false;
    }
    return true;
}

bool ProgramFirmware::CheckWrenletUpdate(const QString &deviceVersion)
{
    if (softwareFile.isEmpty())
        return false;
    SoftwareLineStream stream({});
    if (!SoftwareLineStream::open(softwareFile, stream))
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
    if (!AdvanceToLine(stream, QStringLiteral("startWrenletHeader")))
        return false;
    const QString header = ReadUntil(stream, QStringLiteral("endWrenletHeader"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(header.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue versionValue = document.object().value(QLatin1String("version"));
    if (versionValue.isUndefined())
        return false;
    const QString version =
        versionValue.isString() ? versionValue.toString() : versionValue.toVariant().toString();
    if (!UpdaterEngine::IsOlderVersion(deviceVersion, version))
        return false;
    if (mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Note, QStringLiteral("Updating to Wrenlet Version ") + version);
    if (!AdvanceToLine(stream, QStringLiteral("startWrenletHex")))
        return false;
    const QString text = ReadUntil(stream, QStringLiteral("endWrenletHex"));
    if (text.isEmpty())
        return false;
    if (const WholeFile::Result written = WholeFile::write(image, text.toUtf8()); !written) {
        Log(VorloCore::kError,
            QStringLiteral("Cannot write ") + image + QStringLiteral(": ") + written.error);
        return false;
    }
    return true;
}
