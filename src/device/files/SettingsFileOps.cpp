// GlintarFiles::SettingsSave and GlintarFiles::SettingsLoad: a unit's control values kept in a settings
// file and replayed to the unit (or another of its model) through the state machine's replay
// states.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"

#include "GlintarVersion.h"
#include "core/BoundedFile.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "device/files/DeviceFileDialogs.h"
#include "device/files/SettingsFile.h"

#include <QFileInfo>
#include <optional>

namespace {

const QString kSettingsFileType = QStringLiteral("Glintar Settings File");
// No hand-kept settings file comes near this; a larger pick is no settings file.
constexpr qint64 kMaxSettingsFile = 4 * 1024 * 1024;

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

// The file's control lines queued as changes, with every menu's page parked until the unit has
// answered. Lines that cannot be applied are skipped with a level-2 line each; empty lines, which
// no program writes, are skipped with one line for them all, so a file of blank lines does not
// flood the log.
void queueSettings(Glintar &unit, const SettingsFile::Contents &file)
{
    for (const GLMenuPtr &menu : unit.GLMenus()) {
        if (!menu)
            continue;
        menu->setContentTop(GLMenu::kPageTopParked);
        menu->dirty = true;
    }
    qsizetype emptyLines = 0;
    for (const QString &line : file.controlLines) {
        if (line.isEmpty()) {
            ++emptyLines;
            continue;
        }
        const SettingsFile::ControlLine entry = SettingsFile::parseControlLine(line);
        if (entry.kind == SettingsFile::ControlLine::Kind::Skip) {
            VorloCore::Log(VorloCore::kWarning, QStringLiteral("Settings line skipped, ") + entry.skipReason);
            continue;
        }
        const GLControlPtr control = unit.GLControls()[static_cast<std::size_t>(entry.number)];
        if (!control) {
            VorloCore::Log(VorloCore::kWarning, QStringLiteral("Settings line skipped, no control ") +
                                                    QString::number(entry.number) + QStringLiteral(": ") +
                                                    line);
            continue;
        }
        if (entry.kind == SettingsFile::ControlLine::Kind::Text)
            unit.SetControl(entry.number, QVariant(), QVariant(entry.text), 0);
        else if (control->controlPUI != 9) // a do-it button's line would press it
            unit.SetControl(entry.number, QVariant(int(entry.value)), QVariant(), 0);
        control->dirty = true;
    }
    if (emptyLines > 0)
        VorloCore::Log(
            VorloCore::kWarning,
            QStringLiteral("Settings line skipped, empty line") +
                (emptyLines > 1 ? QStringLiteral(" (%1 empty lines in all)").arg(emptyLines) : QString()));
}

// Why a settings file cannot be loaded into a unit of modelNumber, as the warning says it; empty
// when it can.
QString refusalOf(const SettingsFile::Contents &file, const QString &modelNumber, const QString &path)
{
    if (!file.headerValid)
        return QStringLiteral("The file ") + quoted(path) +
               QStringLiteral(" is not a valid Glintar Saved Settings File.");
    if (file.savedModelNumber.compare(modelNumber, Qt::CaseInsensitive) != 0)
        return QStringLiteral("The file ") + quoted(path) + QStringLiteral(" is for a ") +
               file.savedModelNumber + QStringLiteral(", and cannot be used with this ") + modelNumber;
    return {};
}

// The whole file, or nothing with the reason in error: unreadable, no regular file, or larger
// than any settings file.
std::optional<QByteArray> readSettingsFile(const QString &path, QString &error)
{
    BoundedFile::Result read = BoundedFile::read(path, kMaxSettingsFile);
    if (read)
        return std::move(read.bytes);
    error = read.error;
    return std::nullopt;
}

} // namespace

void GlintarFiles::SettingsSave()
{
    DeviceFileDialogs *dialogs = mUnit.services().fileDialogs();
    if (!dialogs) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("SettingsSave() No file dialog available."));
        return;
    }
    const QString path = dialogs->saveFile(
        QStringLiteral("Save Settings"),
        QStringLiteral("Save the current settings for ") + mUnit.identity().name,
        DeviceFileDialogs::safeFileName(mUnit.identity().name) + QStringLiteral(" saved settings.glm"),
        kSettingsFileType);
    if (path.isEmpty())
        return;

    QStringList lines{
        SettingsFile::headerLine(QString::fromLatin1(GlintarVersion::kShortVersion), GlintarVersion::kBuild),
        SettingsFile::oneLine(mUnit.identity().name), SettingsFile::oneLine(mUnit.identity().modelNumber),
        SettingsFile::oneLine(mUnit.identity().swVersion)};
    for (int n = 0; n <= SettingsFile::kLastSavedControl; ++n) {
        const GLControlPtr &control = mUnit.GLControls()[static_cast<std::size_t>(n)];
        if (!control)
            continue;
        lines.append(control->controlString.isEmpty()
                         ? SettingsFile::valueLine(n, control->controlValueCurrent)
                         : SettingsFile::textLine(n, control->controlString));
    }

    const QByteArray bytes = SettingsFile::compose(lines);
    const WholeFile::Result written = WholeFile::write(path, bytes);
    if (!written) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Could not write settings file ") + path +
                                              QStringLiteral(": ") + written.error);
        dialogs->warn(QStringLiteral("The file ") + quoted(path) + QStringLiteral(" could not be written."));
    }
}

void GlintarFiles::SettingsLoad()
{
    // A unit that is still downloading, or is in the firmware update, has no settings to
    // take: the replay would cut into its own exchange.
    if (mUnit.stateMachine().connection().interfaceStatus != 1 ||
        mUnit.stateMachine().commControlState() == CommState::Firmware ||
        mUnit.stateMachine().commControlState() == CommState::Closed) {
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("SettingsLoad() ") + mUnit.identity().name +
                                                QStringLiteral(" is not ready for a settings load."));
        return;
    }
    DeviceFileDialogs *dialogs = mUnit.services().fileDialogs();
    if (!dialogs) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("SettingsLoad() No file dialog available."));
        mUnit.ResumeOperation();
        return;
    }
    // The polling tick runs on inside modal dialogs: the unit may have been closed, or gone
    // into the firmware update, by the time one returns.
    const auto goneDuringDialog = [this] {
        return mUnit.stateMachine().commControlState() == CommState::Closed ||
               mUnit.stateMachine().commControlState() == CommState::Firmware ||
               mUnit.stateMachine().connection().glintarStatus == 2;
    };

    const QString path =
        dialogs->openFile(QStringLiteral("Load a Glintar Settings File\u2026"), kSettingsFileType);
    if (goneDuringDialog())
        return;
    if (path.isEmpty()) {
        mUnit.ResumeOperation();
        return;
    }

    QString readError;
    const std::optional<QByteArray> bytes = readSettingsFile(path, readError);
    if (!bytes) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Could not read settings file ") + path +
                                              QStringLiteral(": ") + readError);
        dialogs->warn(QStringLiteral("The file ") + quoted(path) + QStringLiteral(" could not be read."));
        if (!goneDuringDialog())
            mUnit.ResumeOperation();
        return;
    }

    const SettingsFile::Contents file = SettingsFile::read(*bytes);
    if (const QString refusal = refusalOf(file, mUnit.identity().modelNumber, path); !refusal.isEmpty()) {
        dialogs->warn(refusal);
        if (!goneDuringDialog())
            mUnit.ResumeOperation();
        return;
    }
    if (file.savedSwVersion.compare(mUnit.identity().swVersion, Qt::CaseInsensitive) != 0) {
        const bool proceed = dialogs->askYesNo(
            QStringLiteral("The file ") + quoted(path) +
            QStringLiteral(
                " has a different software version than the selected Glintar. Loading these settings "
                "could have unexpected results. Do you want to proceed?"));
        if (goneDuringDialog())
            return;
        if (!proceed) {
            mUnit.ResumeOperation();
            return;
        }
    }

    // No polling and no user change goes out while the queue is filled.
    mUnit.stateMachine().GoToState(CommState::Idle);
    if (file.savedName.compare(mUnit.identity().name, Qt::CaseInsensitive) != 0)
        mUnit.Rename(file.savedName);

    queueSettings(mUnit, file);
    mUnit.stateMachine().GoToState(CommState::SendQueuedChange);
}
