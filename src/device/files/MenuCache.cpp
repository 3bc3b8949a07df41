// Description files: GlintarFiles::MenuCacheRead / MenuCacheWrite / MenuCacheReject and
// GlintarFiles::SimulatorSave. The menu cache and the JSON form of the simulated-unit files share
// them.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"

#include "GlintarVersion.h"
#include "core/BoundedFile.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "device/files/DeviceFileDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace {

// A whole description of 256 controls is some 100 KB; anything far beyond is no description
// and is not read into memory.
constexpr qint64 kMaxDescriptionFile = 16 * 1024 * 1024;

void logLoadFailure(const QString &file)
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + QFileInfo(file).absoluteFilePath() +
                                          QStringLiteral(" failed to load."));
}

} // namespace

bool GlintarFiles::MenuCacheRead(const QString &file, bool flag)
{
    if (file.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("MenuCacheRead() No file to read."));
        return false;
    }
    // The unit takes the flag once the name opened, read or refused after.
    const BoundedFile::Result read = BoundedFile::read(file, kMaxDescriptionFile);
    if (read.failure != BoundedFile::Failure::CannotOpen)
        mUnit.MarkSimulated(flag);
    if (!read) {
        logLoadFailure(file);
        return false;
    }
    const QByteArray &bytes = read.bytes;

    nlohmann::json description = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (description.is_discarded()) {
        // Read as UTF-8: a stray invalid byte becomes U+FFFD instead of failing the whole file.
        const std::string repaired = QString::fromUtf8(bytes).toStdString();
        description = nlohmann::json::parse(repaired, nullptr, false);
    }
    if (description.is_discarded() || !description.is_object()) {
        logLoadFailure(file);
        return false;
    }
    if (setJSON(description))
        return true;
    logLoadFailure(file);
    return false;
}

void GlintarFiles::MenuCacheReject(const QString &file)
{
    mUnit.ClearGLMenus();
    mUnit.ClearGLControls();
    if (file.isEmpty() || !QFile::exists(file))
        return;
    const QString bad = file + QStringLiteral(".bad");
    QFile::remove(bad);
    if (QFile::rename(file, bad)) {
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("Menu cache file set aside as ") + bad);
    } else if (QFile::remove(file)) {
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("Menu cache file removed: ") + file);
    } else {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Menu cache file could not be set aside: ") + file);
    }
}

bool GlintarFiles::MenuCacheWrite(const QString &file)
{
    if (file.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("MenuCacheWrite() No file to write."));
        return false;
    }
    nlohmann::ordered_json description = JSON();
    description["app-version"] = GlintarVersion::kShortVersion;
    // Compact, UTF-8, no line end after the closing brace. Device texts that are no valid
    // UTF-8 are written with U+FFFD rather than failing the whole file.
    const std::string text =
        description.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    const WholeFile::Result written = WholeFile::write(file, QByteArray::fromStdString(text));
    if (!written) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Could not write description file ") + file +
                                              QStringLiteral(": ") + written.error);
        return false;
    }
    return true;
}

bool GlintarFiles::SimulatorSave(const QString &file)
{
    QString target = file;
    if (target.isEmpty()) {
        DeviceFileDialogs *dialogs = mUnit.services().fileDialogs();
        if (!dialogs) {
            VorloCore::Log(VorloCore::kError, QStringLiteral("SimulatorSave() No file dialog available."));
            return false;
        }
        target = dialogs->saveFile(
            QStringLiteral("Save Simulator File"),
            QStringLiteral("Save Simulator file for ") + mUnit.identity().name,
            DeviceFileDialogs::safeFileName(mUnit.identity().name) + QStringLiteral(".sim.json"), QString());
        if (target.isEmpty())
            return true;
    }
    return MenuCacheWrite(target);
}
