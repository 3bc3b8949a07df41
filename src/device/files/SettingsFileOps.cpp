// GlintarFiles::SettingsSave and GlintarFiles::SettingsLoad: a unit's control values kept in a settings
// file and replayed to the unit (or another of its model) through the state machine's replay
// states.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"

#include "GlintarVersion.h"
#include "core/BoundedFile.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "device/GLProtocol.h"
#include "device/files/DeviceFileDialogs.h"
#include "device/files/SettingsFile.h"

#include <QFileInfo>
#include <algorithm>
#include <bitset>
#include <optional>
#include <vector>

namespace {

const QString kSettingsFileType = QStringLiteral("Glintar Settings File");
// No hand-kept settings file comes near this; a larger pick is no settings file.
constexpr qint64 kMaxSettingsFile = 4 * 1024 * 1024;

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

// What a load logs about its file's lines, gathered by kind and logged once per kind when the
// load has read them all: the kind's first line as the log would give it alone, then the count of
// the kind and the next few of its lines, each cut short. A file of millions of bad lines, or of
// one very long one, gives a few short log lines.
class LinesByKind {
public:
    enum class Kind { EmptyLine, NoComma, NumberOutOfRange, NoControl, TextCut };

    static Kind kindOf(SettingsFile::ControlLine::Fault fault)
    {
        switch (fault) {
        case SettingsFile::ControlLine::Fault::EmptyLine:
            return Kind::EmptyLine;
        case SettingsFile::ControlLine::Fault::NoComma:
            return Kind::NoComma;
        case SettingsFile::ControlLine::Fault::NumberOutOfRange:
        case SettingsFile::ControlLine::Fault::None:
            break;
        }
        return Kind::NumberOutOfRange;
    }

    // One more line of kind: the log gives it alone as head() followed by the line, cut short.
    // The head is made for a kind's first line only: a file of millions of lines of one kind
    // costs a count, not a string a line.
    template <typename Head> void add(Kind kind, const Head &head, QStringView line)
    {
        auto run = std::find_if(mRuns.begin(), mRuns.end(), [kind](const Run &r) { return r.kind == kind; });
        if (run == mRuns.end())
            run = mRuns.insert(mRuns.end(), Run{kind, head() + sample(line), 0, {}});
        else if (run->samples.size() < kSamples - 1 && !line.isEmpty())
            run->samples.append(sample(line));
        ++run->count;
    }

    void log() const
    {
        for (const Run &run : mRuns) {
            QString text = run.first;
            if (run.count > 1 && run.kind == Kind::EmptyLine)
                text += QStringLiteral(" (%1 empty lines in all)").arg(run.count);
            else if (run.count > 1)
                text += QStringLiteral(" (%1 lines of this kind in all; also: %2)")
                            .arg(run.count)
                            .arg(run.samples.join(QStringLiteral(" | ")));
            VorloCore::Log(VorloCore::kWarning, text);
        }
    }

private:
    static constexpr qsizetype kSamples = 3;
    static constexpr qsizetype kSampleLength = 80;

    static QString sample(QStringView line)
    {
        if (line.size() <= kSampleLength)
            return line.toString();
        const qsizetype cut =
            line.at(kSampleLength - 1).isHighSurrogate() ? kSampleLength - 1 : kSampleLength;
        return line.left(cut).toString() + QChar(0x2026);
    }

    struct Run {
        Kind kind;
        QString first; // the kind's first line, as logged alone
        qsizetype count;
        QStringList samples; // the next lines of the kind
    };
    std::vector<Run> mRuns; // in the order of their first lines
};

// A text line's text as a set-string message carries it: at most kSetStringMaxText bytes of
// UTF-8, cut before a character that would not fit whole. Cut here rather than by SetControl, so
// that a file of many long texts logs the cut once for them all.
QString withinSetString(const QString &text, LinesByKind &logged)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= GLProtocol::kSetStringMaxText)
        return text;
    qsizetype cut = GLProtocol::kSetStringMaxText;
    while (cut > 0 && (static_cast<quint8>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    const QString within = QString::fromUtf8(bytes);
    logged.add(
        LinesByKind::Kind::TextCut,
        [cut] { return QStringLiteral("SetControl() text cut to %1 bytes: ").arg(cut); }, within);
    return within;
}

// What a file's control lines do to the unit, read in one pass before anything changes: the
// changes they queue, in file order, the controls they name, and what they give to log. A do-it
// button's value would press the button: it names its control and queues nothing.
struct Replay {
    struct Change {
        int number = 0;
        bool isText = false;
        qint16 value = 0;
        QString text;
    };
    // Kept while they fit the room the pass was given; counted all the same.
    std::vector<Change> changes;
    qsizetype count = 0;
    std::bitset<256> named;
    LinesByKind logged;
};

Replay replayOf(const Glintar &unit, const DeviceFileText::Lines &lines, qsizetype room)
{
    using SettingsFile::ControlLine;
    Replay replay;
    const QString skipped = QStringLiteral("Settings line skipped, ");
    for (auto at = lines.begin(); at != lines.end(); ++at) {
        // Read in place: a file of millions of lines makes no string for each.
        const QStringView line = at.view();
        if (line.isEmpty()) {
            // The most common line of a padded file, told apart before any parse.
            replay.logged.add(
                LinesByKind::Kind::EmptyLine, [&] { return skipped + QStringLiteral("empty line"); }, line);
            continue;
        }
        const ControlLine entry = SettingsFile::parseControlLine(line);
        if (entry.kind == ControlLine::Kind::Skip) {
            const bool empty = entry.fault == ControlLine::Fault::EmptyLine;
            replay.logged.add(
                LinesByKind::kindOf(entry.fault),
                [&] { return skipped + entry.skipReason + (empty ? QString() : QStringLiteral(": ")); },
                line);
            continue;
        }
        const GLControlPtr &control = unit.GLControls()[static_cast<std::size_t>(entry.number)];
        if (!control) {
            replay.logged.add(
                LinesByKind::Kind::NoControl,
                [&] { return skipped + QStringLiteral("no control %1: ").arg(entry.number); }, line);
            continue;
        }
        replay.named.set(static_cast<std::size_t>(entry.number));
        const bool isText = entry.kind == ControlLine::Kind::Text;
        if (!isText && control->controlPUI == 9)
            continue;
        if (++replay.count > room)
            continue;
        replay.changes.push_back({entry.number, isText, entry.value,
                                  isText ? withinSetString(entry.text, replay.logged) : QString()});
    }
    return replay;
}

// The replay's changes queued, with every menu's page parked and every named control marked
// until the unit has answered; what the lines gave to log is logged by kind.
void queueSettings(Glintar &unit, const Replay &replay)
{
    for (const GLMenuPtr &menu : unit.GLMenus()) {
        if (!menu)
            continue;
        menu->setContentTop(GLMenu::kPageTopParked);
        menu->dirty = true;
    }
    for (const Replay::Change &change : replay.changes) {
        if (change.isText)
            unit.SetControl(change.number, QVariant(), QVariant(change.text), 0);
        else
            unit.SetControl(change.number, QVariant(int(change.value)), QVariant(), 0);
    }
    for (std::size_t n = 0; n < replay.named.size(); ++n)
        if (replay.named.test(n))
            unit.GLControls()[n]->dirty = true;
    replay.logged.log();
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

namespace {

// The polling tick runs on inside modal dialogs: the unit may have been closed, or gone into the
// firmware update, by the time one returns.
bool goneDuringDialog(const Glintar &unit)
{
    return unit.stateMachine().commControlState() == CommState::Closed ||
           unit.stateMachine().commControlState() == CommState::Firmware ||
           unit.stateMachine().connection().glintarStatus == 2;
}

void showNotice(const Glintar &unit, const QString &text)
{
    if (unit.menuContainer())
        unit.menuContainer()->showNotice(text);
}

QString replayProgress(const SettingsReplay &replay)
{
    return QStringLiteral("Loading settings: %1 of %2 changes sent").arg(replay.sent()).arg(replay.total());
}

// How a settings load ends: the replay runs, or the unit goes back to what it did.
enum class LoadEnd { Replaying, Resume };

// The file's contents, or nothing once the user has been told why it cannot be loaded.
std::optional<SettingsFile::Contents> contentsFor(const Glintar &unit, DeviceFileDialogs &dialogs,
                                                  const QString &path)
{
    QString readError;
    const std::optional<QByteArray> bytes = readSettingsFile(path, readError);
    if (!bytes) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Could not read settings file ") + path +
                                              QStringLiteral(": ") + readError);
        dialogs.warn(QStringLiteral("The file ") + quoted(path) + QStringLiteral(" could not be read."));
        return std::nullopt;
    }
    SettingsFile::Contents file = SettingsFile::read(*bytes);
    if (const QString refusal = refusalOf(file, unit.identity().modelNumber, path); !refusal.isEmpty()) {
        dialogs.warn(refusal);
        return std::nullopt;
    }
    return file;
}

// A file saved with other software than the unit runs is loaded only when the user agrees.
bool versionAgreed(const Glintar &unit, DeviceFileDialogs &dialogs, const SettingsFile::Contents &file,
                   const QString &path)
{
    if (file.savedSwVersion.compare(unit.identity().swVersion, Qt::CaseInsensitive) == 0)
        return true;
    return dialogs.askYesNo(
        QStringLiteral("The file ") + quoted(path) +
        QStringLiteral(" has a different software version than the selected Glintar. Loading these settings "
                       "could have unexpected results. Do you want to proceed?"));
}

// The replay starts on the whole file or not at all: a file of more changes than the unit's queue
// has room for now is refused, with the room it has, before anything changes.
bool fitsTheQueue(const Glintar &unit, DeviceFileDialogs &dialogs, const Replay &replay, const QString &path)
{
    const qsizetype room = unit.link().userSetControlRoom();
    if (replay.count <= room)
        return true;
    VorloCore::Log(VorloCore::kError, QStringLiteral("Could not load settings file %1: it holds %2 changes, "
                                                     "the unit's queue has room for %3.")
                                          .arg(path)
                                          .arg(replay.count)
                                          .arg(room));
    const qsizetype waiting = GlintarLinkQueues::kMaxUserSetControls - room;
    const QString holds = QStringLiteral("The file ") + quoted(path) + QStringLiteral(" holds ") +
                          QString::number(replay.count) + QStringLiteral(" settings, ");
    dialogs.warn(waiting == 0 ? holds + QStringLiteral("more than a Glintar can take at once (%1).")
                                            .arg(GlintarLinkQueues::kMaxUserSetControls)
                              : holds + QStringLiteral("more than the Glintar can take now: %1 earlier "
                                                       "changes still wait to be sent, which leaves room "
                                                       "for %2.")
                                            .arg(waiting)
                                            .arg(room));
    return false;
}

LoadEnd loadSettings(Glintar &unit, DeviceFileDialogs &dialogs)
{
    const QString path =
        dialogs.openFile(QStringLiteral("Load a Glintar Settings File\u2026"), kSettingsFileType);
    if (path.isEmpty() || goneDuringDialog(unit))
        return LoadEnd::Resume;
    const std::optional<SettingsFile::Contents> file = contentsFor(unit, dialogs, path);
    if (!file || !versionAgreed(unit, dialogs, *file, path) || goneDuringDialog(unit))
        return LoadEnd::Resume;
    const Replay replay = replayOf(unit, file->controlLines, unit.link().userSetControlRoom());
    if (!fitsTheQueue(unit, dialogs, replay, path))
        return LoadEnd::Resume;

    // No polling and no user change goes out while the queue is filled.
    unit.stateMachine().GoToState(CommState::Idle);
    if (file->savedName.compare(unit.identity().name, Qt::CaseInsensitive) != 0)
        unit.Rename(file->savedName);
    queueSettings(unit, replay);
    unit.stateMachine().GoToState(CommState::SendQueuedChange);
    return LoadEnd::Replaying;
}

} // namespace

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
    if (!dialogs)
        VorloCore::Log(VorloCore::kError, QStringLiteral("SettingsLoad() No file dialog available."));
    const LoadEnd end = dialogs ? loadSettings(mUnit, *dialogs) : LoadEnd::Resume;
    if (end == LoadEnd::Replaying) {
        mReplay.start(mUnit.link().userSetControlQueue().size(),
                      mUnit.stateMachine().connection().waitCycleTimeOutCount);
        showNotice(mUnit, replayProgress(mReplay));
    }
    // A unit closed, or gone into the firmware update, during a dialog is left as it now is.
    if (end == LoadEnd::Resume && !goneDuringDialog(mUnit))
        mUnit.ResumeOperation();
}

void GlintarFiles::ReplayNext()
{
    if (mReplay.state() != SettingsReplay::State::Running)
        return;
    switch (mReplay.next(mUnit.link().userSetControlQueue().size(),
                         mUnit.stateMachine().connection().waitCycleTimeOutCount)) {
    case SettingsReplay::State::Running:
        showNotice(mUnit, replayProgress(mReplay));
        return;
    case SettingsReplay::State::Ended:
    case SettingsReplay::State::Idle:
        showNotice(mUnit, QString());
        return;
    case SettingsReplay::State::Stopped:
        break;
    }
    mUnit.link().ClearUserSetCntlQueue();
    // Nothing more comes of the replay: the pages show what the unit last said.
    for (const GLMenuPtr &menu : mUnit.GLMenus())
        if (menu)
            menu->CleanMenu();
    const QString why = mUnit.identity().name +
                        QStringLiteral(" stopped answering: the settings load ended after %1 of %2 changes.")
                            .arg(mReplay.sent())
                            .arg(mReplay.total());
    VorloCore::Log(VorloCore::kError, why);
    showNotice(mUnit, why);
}
