#include "core/PrefManager.h"

#include "core/BoundedFile.h"
#include "core/ScreenGeometry.h"
#include "core/UserBaseFolders.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "core/WindowPlacement.h"
#include "platform/folders/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace PrefManager {

namespace {

using Entries = QList<std::pair<QString, QString>>; // kept in the order first stored

QString prefFileName;
std::optional<Entries> prefDict; // absent until the first request of the run
QString prefFile;

// The file behind the store.
enum class FileState {
    Current,     // holds what the store holds, as far as this run has changed it
    Due,         // changes wait for the end of the event loop's turn
    Held,        // writes are held; nothing waits
    HeldChanged, // writes are held; changes wait
};
FileState fileState = FileState::Current;
// The application object whose quit and end write what waits.
QPointer<QCoreApplication> hookedApplication;
// A preferences file holds a few dozen short pairs; one far larger is not read into memory.
constexpr qint64 kMaxPrefFile = 4 * 1024 * 1024;

const QString kNoFolder =
    QStringLiteral("The user preferences folder doesn't exist and could not be created.");

QString *find(const QString &key)
{
    for (auto &entry : *prefDict) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

// False when the key held the value already.
bool store(const QString &key, const QString &value)
{
    QString *existing = find(key);
    if (existing && *existing == value)
        return false;
    if (existing)
        *existing = value;
    else
        prefDict->append({key, value});
    return true;
}

// Failures of the preferences are logged as errors, so that a release build shows them too.
void logFailure(const QString &text)
{
    VorloCore::Log(VorloCore::kError, text);
}

// The user's preferences folder as the platform hands it out: on a fresh account the platform
// creates it (as a program must before writing there); a relative XDG_CONFIG_HOME is passed
// over for ~/.config; none when HOME is relative too or the folder cannot be made.
bool locateFile()
{
    const UserFolders::BaseFolder folder = UserFolders::preferencesFolder();
    UserBaseFolders::reportIgnored(folder);
    if (folder.path.isEmpty()) {
        logFailure(kNoFolder);
        return false;
    }
    prefFile = prefFileName.isEmpty() ? QString() : QDir(folder.path).filePath(prefFileName);
    return !prefFile.isEmpty();
}

// Written where the store was read from (located afresh only where that failed): a change goes
// to the file it was made for, whatever the environment says by the time it is written.
bool WritePrefFile()
{
    if (prefFile.isEmpty() && !locateFile())
        return false;
    QByteArray text = QCoreApplication::applicationVersion().toUtf8() + '\n';
    for (const auto &[key, value] : *prefDict)
        text += key.toUtf8() + '\n' + value.toUtf8() + '\n';
    // Whole or not at all: a failed write leaves the previous file as it was.
    return bool(WholeFile::write(prefFile, text));
}

void writeNow()
{
    if (!WritePrefFile())
        logFailure(QStringLiteral("Failed to write pref file."));
}

void writeAtEndOfTurn()
{
    if (fileState != FileState::Due)
        return; // written meanwhile, or held
    fileState = FileState::Current;
    writeNow();
}

// Asks the application's event loop to write once the events that wait now are handled (the end
// of its turn); false without an application object.
bool scheduleAtEndOfTurn()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (hookedApplication != app) {
        hookedApplication = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &WritePending);
        // Run as the application object goes, after every object made after it.
        qAddPostRoutine(&WritePending);
    }
    QMetaObject::invokeMethod(app, &writeAtEndOfTurn, Qt::QueuedConnection);
    return true;
}

// The store changed: the file is to follow.
void changed()
{
    switch (fileState) {
    case FileState::Current:
        if (scheduleAtEndOfTurn())
            fileState = FileState::Due;
        else
            writeNow();
        break;
    case FileState::Held:
        fileState = FileState::HeldChanged;
        break;
    case FileState::Due:
    case FileState::HeldChanged:
        break;
    }
}

// Each call returns the next line without its line end; at the end of the text it returns
// an empty line.
class LineReader {
public:
    explicit LineReader(QString text) : mText(std::move(text)) {}
    bool atEnd() const { return mPos >= mText.size(); }
    QString readLine()
    {
        if (atEnd())
            return {};
        const qsizetype nl = mText.indexOf(u'\n', mPos);
        const qsizetype end = nl < 0 ? mText.size() : nl;
        QString line = mText.mid(mPos, end - mPos);
        mPos = nl < 0 ? mText.size() : nl + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    }

private:
    QString mText;
    qsizetype mPos = 0;
};

// Loads the file into the store. A file that cannot be opened or read fully, is no regular file
// or is larger than any preferences file gives False with the store holding what was read; the
// file is left alone then (rewriting it from a partial store would throw away the entries that
// could not be read).
bool ReadPrefFile()
{
    if (!locateFile())
        return false;
    if (!QFileInfo::exists(prefFile)) {
        changed(); // first start: a file that holds only line 1
        return true;
    }
    const BoundedFile::Result read = BoundedFile::read(prefFile, kMaxPrefFile);
    if (!read && read.failure != BoundedFile::Failure::CannotRead)
        return false;
    const QByteArray &bytes = read.bytes;
    const bool readOk = bool(read);

    LineReader reader(QString::fromUtf8(bytes));
    reader.readLine(); // the version of the program that wrote the file
    do {
        const QString key = reader.readLine();
        const QString value = reader.readLine();
        static_cast<void>(store(key, value));
    } while (!reader.atEnd());
    return readOk;
}

void firstUse()
{
    if (prefDict)
        return;
    prefDict.emplace();
    if (!ReadPrefFile())
        logFailure(QStringLiteral("Failed to read pref file."));
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

bool isPresent(const QString &key)
{
    return GetPref(key).compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

// A saved coordinate: the text read as a decimal number with any fraction dropped (toward
// zero); 0 for a text that does not start with a number. Bounded far beyond any desktop so
// that the clamp's sums cannot overflow whatever the file holds.
int savedNumber(const QString &key)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(GetPref(key));
    if (!m.hasMatch())
        return 0;
    constexpr double kLimit = 1000000.0;
    const double value = std::trunc(m.captured(0).trimmed().toDouble());
    return int(std::clamp(value, -kLimit, kLimit));
}

} // namespace

void InitPrefs(const QString &fileName)
{
    WritePending(); // the earlier run's last changes
    prefFileName = fileName;
    prefDict.reset();
    prefFile.clear();
    fileState = FileState::Current;
}

QString GetPref(const QString &key)
{
    firstUse();
    if (const QString *value = find(key))
        return *value;
    return QStringLiteral("null");
}

void SetPref(const QString &key, const QString &value)
{
    firstUse();
    if (holdsLineBreak(key) || holdsLineBreak(value)) {
        logFailure(QStringLiteral("SetPref(): refused a key or value with a line break: ") + key);
        return;
    }
    // The same value again is no change: the file already holds it, or will.
    if (store(key, value))
        changed();
}

void WritePending()
{
    if (fileState == FileState::Due)
        fileState = FileState::Current;
    else if (fileState == FileState::HeldChanged)
        fileState = FileState::Held;
    else
        return;
    writeNow();
}

void HoldWrites()
{
    if (fileState == FileState::Current)
        fileState = FileState::Held;
    else if (fileState == FileState::Due)
        fileState = FileState::HeldChanged;
}

void ReleaseWrites()
{
    const bool waiting = fileState == FileState::HeldChanged;
    if (waiting || fileState == FileState::Held)
        fileState = FileState::Current;
    if (waiting)
        changed();
}

bool GetPrefBoolean(const QString &key, bool defaultValue)
{
    firstUse();
    const QString *value = find(key);
    if (!value)
        return defaultValue;
    if (value->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

void SetPrefBoolean(const QString &key, bool value)
{
    SetPref(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

qint64 GetPrefInteger(const QString &key, qint64 defaultValue)
{
    firstUse();
    const QString *value = find(key);
    if (!value)
        return defaultValue;
    bool ok = false;
    const qint64 number = value->trimmed().toLongLong(&ok, 10);
    return ok ? number : defaultValue;
}

void SetPrefInteger(const QString &key, qint64 value)
{
    SetPref(key, QString::number(value));
}

QString PrefFilePath()
{
    const QString folder = UserBaseFolders::configHome();
    if (folder.isEmpty() || prefFileName.isEmpty())
        return {};
    return QDir(folder).filePath(prefFileName);
}

void SetWindowPosition(WindowPlacement &window, bool saveSize, const QString &name,
                       const QList<ScreenInfo> &screens)
{
    const QString prefix = name.isEmpty() ? window.title() : name;
    SetPrefInteger(prefix + QStringLiteral("-win-top"), window.trueTop());
    SetPrefInteger(prefix + QStringLiteral("-win-left"), window.trueLeft());
    if (saveSize) {
        SetPrefInteger(prefix + QStringLiteral("-win-width"), window.trueWidth());
        SetPrefInteger(prefix + QStringLiteral("-win-height"), window.trueHeight());
    }
    SetPrefInteger(prefix + QStringLiteral("-win-screen"),
                   ScreenGeometry::FindBestScreen(window.contentRect(), screens));
}

bool GetWindowPosition(WindowPlacement &window, bool restoreSize, const QString &name,
                       const QList<ScreenInfo> &screens)
{
    const QString prefix = name.isEmpty() ? window.title() : name;
    const QString topKey = prefix + QStringLiteral("-win-top");
    const QString leftKey = prefix + QStringLiteral("-win-left");
    const QString widthKey = prefix + QStringLiteral("-win-width");
    const QString heightKey = prefix + QStringLiteral("-win-height");
    const QString screenKey = prefix + QStringLiteral("-win-screen");

    const bool sizeSaved = isPresent(widthKey) && isPresent(heightKey);
    if (!(isPresent(topKey) && isPresent(leftKey) && isPresent(screenKey)))
        return false;

    const int screen = savedNumber(screenKey);
    const int top = savedNumber(topKey);
    const int left = savedNumber(leftKey);
    const int width = sizeSaved ? savedNumber(widthKey) : 0;
    const int height = sizeSaved ? savedNumber(heightKey) : 0;
    if (screens.isEmpty() || screen >= screens.size())
        return false; // that screen is gone: the window keeps the place its creator gave it

    window.setTrueTop(top);
    window.setTrueLeft(left);
    if (restoreSize && sizeSaved) {
        window.setTrueWidth(width);
        window.setTrueHeight(height);
    }

    // The screen the window lands on now, not the saved index (screens may have been rearranged).
    const ScreenInfo &s = screens[ScreenGeometry::FindBestScreen(window.contentRect(), screens)];
    const int sLeft = s.bounds.left();
    const int sWidth = s.bounds.width();
    const int aTop = s.available.top();
    const int aHeight = s.available.height();
    // Size first, then the edges; left and top win over right and bottom.
    if (sWidth < window.trueWidth())
        window.setTrueWidth(sWidth);
    if (window.trueLeft() < sLeft)
        window.setTrueLeft(sLeft);
    if (sLeft + sWidth < window.trueLeft() + window.trueWidth())
        window.setTrueLeft(sLeft + sWidth - window.trueWidth());
    if (aHeight < window.trueHeight())
        window.setTrueHeight(aHeight);
    if (window.trueTop() < aTop)
        window.setTrueTop(aTop);
    if (aTop + aHeight < window.trueTop() + window.trueHeight())
        window.setTrueTop(aTop + aHeight - window.trueHeight());
    return true;
}

} // namespace PrefManager
