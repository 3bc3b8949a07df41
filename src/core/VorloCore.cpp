/*
 * Filters, redacts and writes log lines, and supplies bit, path, sort-key and deletion helpers. A
 * message enters at Log, which tags and redacts it, then goes to emitDebugLine for output and to
 * keepRecent for the list that GetRecentLog reads; writeDebugLog does its own redaction and joins
 * at emitDebugLine. programName, logLevel, recentLog and the sink are state shared by the whole
 * process. Both delete functions check their path and leave the work to deleteTree.
 */
#include "core/VorloCore.h"

#include "core/AddressRedaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace VorloCore {

QString programName;
int logLevel = 0;
QStringList recentLog;

namespace {
constexpr int kRecentLogSize = 51;
DebugLogSink &sinkRef()
{
    // Created on first use, so a line logged while other globals are still being built finds a
    // valid, empty sink.
    static DebugLogSink sink;
    return sink;
}

QString tagFor(int level)
{
    switch (level) {
    case kDebug:
        return QStringLiteral("DBUG: ");
    case kInfo:
        return QStringLiteral("INFO: ");
    case kWarning:
        return QStringLiteral("WARN: ");
    case kError:
        return QStringLiteral("_ERR: ");
    case kCritical:
        return QStringLiteral("CRIT: ");
    default:
        // A level outside the enum is still logged when it passes logLevel, just without a tag.
        return QString();
    }
}
} // namespace

void setDebugLogSink(DebugLogSink sink)
{
    sinkRef() = std::move(sink);
}

QString asOneLine(const QString &text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString line;
    // Leaves room for 16 line breaks, each of which grows from one character to two; with more,
    // the string reallocates.
    line.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'\n')
            line += QLatin1String("\\n");
        else if (c == u'\r')
            line += QLatin1String("\\r");
        else
            line += c;
    }
    return line;
}

namespace {
// Writes a line whose addresses are redacted already.
void emitDebugLine(const QString &redacted)
{
    const QString line = asOneLine(redacted);
    if (sinkRef()) {
        sinkRef()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    // The text is an argument and not the format, so a percent sign in it is printed as it stands.
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void keepRecent(QString redacted)
{
    recentLog.append(std::move(redacted));
    // One entry comes in per call, so dropping one is enough: the 52nd append is cut back to 51.
    if (recentLog.size() > kRecentLogSize)
        recentLog.removeFirst();
}
} // namespace

void writeDebugLog(const QString &text)
{
    emitDebugLine(AddressRedaction::redactUserInfo(text));
}

void Log(int level, const QString &message)
{
    if (level < logLevel)
        return;
    // Redacted once for both logs: the name and the time in front hold no address, and the
    // blank before the tagged text keeps them apart from any address in it.
    const QString tagged = AddressRedaction::redactUserInfo(tagFor(level) + message);
    const QString time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    emitDebugLine(programName + QStringLiteral(" - ") + time + QStringLiteral(" - ") + tagged);
    keepRecent(tagged);
}

QString GetRecentLog()
{
    QString text;
    for (const QString &entry : recentLog) {
        text += QChar(13);
        text += entry;
    }
    return text;
}

bool IsBitSet(qint64 value, int bit)
{
    if (bit < 1 || bit > 63)
        return false;
    // Bit 63 is shifted by 62, so the mask never reaches the sign bit and the result cannot be
    // negative. For value 4 and bit 3 the mask is 4 and the answer is True.
    return (value & (qint64(1) << (bit - 1))) > 0;
}

bool StringToBoolean(const QString &text)
{
    return text == QLatin1String("1") || text == QLatin1String(" 1");
}

int GetByteOfShort(int value, int index)
{
    // Only the low 16 bits count: -2 becomes 0xFFFE, so index 0 gives 255 and index 1 gives 254.
    // The mask after the shift removes the sign bits that v >> 8 brings in.
    const auto v = static_cast<qint16>(static_cast<quint16>(value & 0xFFFF));
    switch (index) {
    case 0:
        return (v >> 8) & 0xFF;
    case 1:
        return v & 0xFF;
    default:
        return 0;
    }
}

qint64 MinInteger(qint64 a, qint64 b)
{
    return b < a ? b : a;
}

QString GetResourcesFolder()
{
    if (!QCoreApplication::instance())
        throw std::logic_error("GetResourcesFolder: no application object");
    // programName must be set before this call, since the folder's name is built from it.
    return ResourcesFolderFor(QCoreApplication::applicationDirPath(), programName);
}

QString ResourcesFolderFor(const QString &programFolder, const QString &executableName)
{
    const QString name = executableName + QStringLiteral(" Resources");
    const QString beside = QDir(programFolder).filePath(name);
    // The folder beside the program wins when both exist, so a fresh build uses its own resources
    // even with an installed copy present.
    if (QFileInfo(beside).isDir())
        return beside;
    // GLINTAR_INSTALLED_DATA: the installed data folder relative to the installed programs.
    const QString installed =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(GLINTAR_INSTALLED_DATA "/") + name));
    return QFileInfo(installed).isDir() ? installed : beside;
}

// At most one of digits and other holds text at a time, because a character of one kind first
// moves the other buffer into key. For "12b" the b pushes 12.0, and "b" itself is added after the
// loop.
QVariantList NaturalSortKey(const QString &text)
{
    QVariantList key;
    QString digits;
    QString other;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            if (!other.isEmpty()) {
                key.append(other);
                other.clear();
            }
            digits += c;
        } else {
            if (!digits.isEmpty()) {
                key.append(digits.toDouble());
                digits.clear();
            }
            other += c;
        }
    }
    if (!other.isEmpty())
        key.append(other);
    else if (!digits.isEmpty())
        key.append(digits.toDouble());
    return key;
}

namespace {
namespace fs = std::filesystem;

fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Every entry of the folder, taken itself (a link is not followed), collected before any
// deletion so that the deletions cannot disturb the walk.
std::vector<fs::path> collectItems(const fs::path &folder)
{
    std::vector<fs::path> items;
    std::error_code ec;
    // Errors land in ec and end the loop without an exception: an unreadable folder gives an empty
    // list, an error midway the entries found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(it->path());
    return items;
}

void deleteTree(const fs::path &item)
{
    std::error_code ec;
    // symlink_status describes the link itself, so a link to a folder fails the is_directory test
    // below and its target is not entered.
    const fs::file_status status = fs::symlink_status(item, ec);
    if (ec || !fs::exists(status))
        return;
    if (fs::is_directory(status)) {
        // Children go first because fs::remove deletes a folder only when it is empty; if one
        // child stays, its parent folders stay too.
        for (const fs::path &child : collectItems(item))
            deleteTree(child);
    }
    fs::remove(item, ec); // a link goes as a link; a failure leaves the item in place
}
} // namespace

void DeleteFolderContents(const QString &folderPath)
{
    if (folderPath.isEmpty())
        throw std::invalid_argument("DeleteFolderContents: no folder given");
    std::error_code ec;
    const fs::path folder = toPath(folderPath);
    // collectItems would answer a path that is no folder with an empty list, so this check is what
    // makes the mistake visible to the caller.
    if (!fs::is_directory(folder, ec)) // the folder itself may be reached through a link
        throw std::invalid_argument("DeleteFolderContents: not a folder");
    for (const fs::path &item : collectItems(folder))
        deleteTree(item);
}

void DeleteItemAndContents(const QString &itemPath)
{
    if (itemPath.isEmpty())
        return;
    deleteTree(toPath(itemPath));
}

} // namespace VorloCore
