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

    int verdict = 1;
    // The script, up to and including "endscript"; a file that ends first is damaged.
    bool ended = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        ProgramStep step;
        if (step.stringToStep(line))
            Script.append(step);
        else
            verdict = 5;
        if (sameKey(line, "endscript")) {
            ended = true;
            break;
        }
    }
    if (!ended || Script.size() < 2)
        verdict = 4;
    if (stream.atEnd() || !sameKey(stream.readLine(), "vstart"))
        verdict = 4;
    QString compatibility;
    bool blockEnded = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (sameKey(line, "end")) {
            blockEnded = true;
            break;
        }
        if (!compatibility.isEmpty())
            compatibility += QChar(13);
        compatibility += line;
    }
    if (!blockEnded) {
        // The file ended before the block did: there is no block to check the unit against.
        verdict = 4;
    } else {
        // An empty hardware version would be "found" in any block.
        if (targetHWVersion.isEmpty() || !compatibility.contains(targetHWVersion, Qt::CaseInsensitive))
            verdict = 3;
        if (targetHasWrenlet && !compatibility.contains(QLatin1String("WrenletSupport"), Qt::CaseInsensitive))
            verdict = 2;
    }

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

    // The sections the update reads later are checked now, so a broken file is refused before
    // anything is erased.
    const QList<ProgramStep> script = Script;
    const bool sectionsGood = GetHexSection(QStringLiteral("hex")) && checkModuleSections();
    HexLines.clear();
    HexLastIndex = 0;
    if (!sectionsGood) {
        rejectFormat();
        return false;
    }
    Script = script;
    Log(VorloCore::kInfo, QStringLiteral("File: ") + name + QStringLiteral(" was parsed without errors."));
    return true;
}

// A module header, when the file has one, must be whole JSON with a "version", and be followed
// by a closed, non-empty module image.
bool ProgramFirmware::checkModuleSections()
{
    SoftwareLineStream stream({});
    if (!SoftwareLineStream::open(softwareFile, stream))
        return false;
    if (!AdvanceToLine(stream, QStringLiteral("startWrenletHeader")))
        return true; // no module image: nothing to check
    const QString header = ReadUntil(stream, QStringLiteral("endWrenletHeader"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(header.toUtf8(), &error);
    if (header.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().contains(QLatin1String("version"))) {
        Log(VorloCore::kError, QStringLiteral("Module header is no JSON object with a version."));
        return false;
    }
    if (!AdvanceToLine(stream, QStringLiteral("startWrenletHex")) ||
        ReadUntil(stream, QStringLiteral("endWrenletHex")).isEmpty()) {
        Log(VorloCore::kError, QStringLiteral("Module image missing, empty or not closed."));
        return false;
    }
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
