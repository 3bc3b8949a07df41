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
#include "firmware/SoftwareFileReaders.h"
#include "firmware/SoftwareLineStream.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <optional>

using namespace SoftwareFile;
using VorloCore::Log;

namespace {

const QString kBadFormat = QStringLiteral("Software file incorrectly formatted.");

// A module header, when the file has one, must have a version and be followed by a closed,
// non-empty module image. Logs what is wrong.
bool moduleSectionsGood(ModuleSections module)
{
    switch (module) {
    case ModuleSections::Absent:
    case ModuleSections::Good:
        return true;
    case ModuleSections::NoVersion:
        Log(VorloCore::kError, QStringLiteral("Module header is no JSON object with a version."));
        return false;
    case ModuleSections::NoImage:
        Log(VorloCore::kError, QStringLiteral("Module image missing, empty or not closed."));
        return false;
    }
    return false;
}

QString number(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

// What a file past the bound holds more of, in the words of the file's parts.
QString pastBoundText(Bound bound)
{
    switch (bound) {
    case Bound::FileBytes:
        return QStringLiteral("it holds more than %1 bytes").arg(number(SoftwareLineStream::maxBytes));
    case Bound::ScriptSteps:
        return QStringLiteral("its programming script holds more than %1 steps")
            .arg(number(ScriptReader::kMaxSteps));
    case Bound::BlockChars:
        return QStringLiteral("its compatibility block holds more than %1 characters")
            .arg(number(ScriptReader::kMaxBlockChars));
    case Bound::FirmwareLines:
        return QStringLiteral("its firmware section holds more than %1 lines")
            .arg(number(FirmwareSectionReader::kMaxLines));
    case Bound::ModuleHeaderChars:
        return QStringLiteral("its module header holds more than %1 characters")
            .arg(number(ModuleReader::kMaxHeaderChars));
    case Bound::None:
        break;
    }
    return {};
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

QString ProgramFirmware::askForSoftwareFile() const
{
    return mEnv.chooseSoftwareFile
               ? mEnv.chooseSoftwareFile(QStringLiteral("Choose a Glintar Software File\u2026"))
               : QString();
}

bool ProgramFirmware::LoadSoftwareFile()
{
    softwareFile = askForSoftwareFile();
    return !softwareFile.isEmpty();
}

ProgramFirmware::CheckedFile ProgramFirmware::readAndCheck(const QString &path, const QString &hwVersion,
                                                           bool hasWrenlet)
{
    CheckedFile file;
    file.path = path;
    if (path.isEmpty())
        return file;
    BoundedFile::Result read = BoundedFile::read(path, SoftwareLineStream::maxBytes);
    if (read.failure == BoundedFile::Failure::TooLarge)
        file.check.pastBound = Bound::FileBytes;
    if (!read)
        return file;
    file.read = true;
    file.bytes = std::move(read.bytes);
    file.check = SoftwareFile::check(file.bytes, hwVersion, hasWrenlet);
    return file;
}

bool ProgramFirmware::acceptCheckedFile(CheckedFile file)
{
    // The file is checked into a scratch copy of the script; a refused choice puts the accepted
    // file back, with its script and the bytes its check read.
    const QString previousFile = softwareFile;
    const QList<ProgramStep> previousScript = Script;
    FileAsRead previousBytes = mFileAsRead;
    softwareFile = file.path;
    if (takeCheckedFile(std::move(file)))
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

void ProgramFirmware::rejectTooLarge(Bound bound)
{
    Script.clear();
    const QString why =
        QStringLiteral(" is too large for Glintar Control: ") + pastBoundText(bound) + QLatin1Char('.');
    Log(VorloCore::kError, QStringLiteral("File: ") + softwareFileName() + why);
    if (mEnv.ask)
        mEnv.ask->showMessage(AskUser::Icon::Stop,
                              QStringLiteral("The software file ") + softwareFileName() + why);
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
    // A check reads the file anew: the choice is made now, with what stands at the name now.
    return takeCheckedFile(readAndCheck(softwareFile, targetHWVersion, targetHasWrenlet));
}

bool ProgramFirmware::takeCheckedFile(CheckedFile file)
{
    Script.clear();
    mFileAsRead = {};
    if (!softwareFile.isEmpty() && file.check.pastBound == Bound::FileBytes) {
        rejectTooLarge(Bound::FileBytes);
        return false;
    }
    if (softwareFile.isEmpty() || !file.read) {
        const QString name = softwareFileName();
        Log(VorloCore::kError, QStringLiteral("File: ") + name + QStringLiteral(" could not be read."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop, QStringLiteral("The software file ") + name +
                                                           QStringLiteral(" could not be read."));
        return false;
    }
    mFileAsRead = {file.path, std::move(file.bytes)};
    // The sections were checked too, so a broken file is refused before anything is erased.
    return takeCheck(std::move(file.check));
}

bool ProgramFirmware::takeCheck(SoftwareFile::Check found)
{
    const QString name = softwareFileName();
    // Past a bound nothing more can be said of the file: that is what the user is told.
    if (found.pastBound != Bound::None) {
        rejectTooLarge(found.pastBound);
        return false;
    }
    switch (found.verdict) {
    case Verdict::DamagedScript:
    case Verdict::LineNotAStep:
        Script.clear();
        Log(VorloCore::kError,
            QStringLiteral("File: ") + name + QStringLiteral(" contained errors in its script."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop,
                                  QStringLiteral("The programming script of the software file ") + name +
                                      QStringLiteral(" appears to be damaged."));
        return false;
    case Verdict::NoModuleSupport:
    case Verdict::HardwareNotListed:
        Script.clear();
        Log(VorloCore::kError, QStringLiteral("File: ") + name +
                                   QStringLiteral(" appears to be incompatible with this Glintar."));
        if (mEnv.ask)
            mEnv.ask->showMessage(AskUser::Icon::Stop,
                                  QStringLiteral("The software file ") + name +
                                      QStringLiteral(" is incompatible with this Glintar."));
        return false;
    case Verdict::Usable:
        break;
    }

    // The check leaves no section loaded: the update reads it when the script gets there.
    HexLines.clear();
    HexLastIndex = 0;
    if (!found.firmwareSectionGood) {
        rejectFormat();
        return false;
    }
    if (!moduleSectionsGood(found.module)) {
        rejectFormat();
        return false;
    }
    Script = std::move(found.script);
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
