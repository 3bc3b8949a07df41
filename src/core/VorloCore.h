#pragma once
// The maker's core module, built into both programs: logging with levels and the recent-log
// ring, and the small utilities every subsystem uses.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>
#include <functional>

namespace VorloCore {

// Log levels; each has a six-character tag ("DBUG: ", "INFO: ", "WARN: ", "_ERR: ", "CRIT: ").
enum Level : int { kDebug = 0, kInfo = 1, kWarning = 2, kError = 3, kCritical = 4 };

// First part of every debug-log line; set once at start-up ("Glintar Control", "Framewick").
extern QString programName;
// Lowest level that is logged: 3 in release builds, 1 otherwise; 0 until start-up sets it.
extern int logLevel;
// The last 51 tagged lines that passed logLevel, oldest first.
extern QStringList recentLog;

// Drops the line when level < logLevel; otherwise writes
// programName + " - " + time + " - " + tag + message as one line to the debug log
// (standard error, or the sink below) and keeps the tagged message in recentLog. Both get the
// user information of any address in the message redacted (AddressRedaction, once per call), so
// a password in a feed or a link never reaches a log or a bug report's "Recent Log". The cost
// grows with the length of the message alone.
void Log(int level, const QString &message);

// Every recentLog entry, each preceded by a carriage return; empty when there is none.
QString GetRecentLog();

// Where debug-log lines go: standard error unless a sink is installed (tests capture lines).
// Pass an empty function to restore standard error.
using DebugLogSink = std::function<void(const QString &line)>;
void setDebugLogSink(DebugLogSink sink);

// The platform's debug log: one line per call, no threshold, no tag, no name and time (Log
// writes its lines here with them in front). Line breaks inside the text are written as the
// two characters "\n" / "\r", so that a text from a unit or a file can never forge a line, and the
// user information of any address in it is redacted.
void writeDebugLog(const QString &line);
// The text as one debug-log line: a line break inside it is written as the two characters "\n"
// or "\r", so that a text from a unit or a file can never forge a line. Built in one pass.
[[nodiscard]] QString asOneLine(const QString &text);

// --- Small utilities ---

// True when bit number `bit` (1 = least significant) of value is set. Bits outside 1 to 63
// give False.
bool IsBitSet(qint64 value, int bit);

// True only for the texts "1" and " 1" (the older text form of simulated-unit files).
bool StringToBoolean(const QString &text);

// One byte of value taken as a signed 16-bit number: index 0 the high byte, 1 the low byte,
// any other index 0. The two bytes, high first, read back as the same 16-bit value.
int GetByteOfShort(int value, int index);

// The smaller of a and b (a when they are equal).
qint64 MinInteger(qint64 a, qint64 b);

// Absolute path of the folder named programName + " Resources" of the running executable (see
// ResourcesFolderFor). Throws std::logic_error when there is no application object.
QString GetResourcesFolder();

// The resources folder of a program in programFolder: the folder beside it (as built, in
// build/bin), else the installed one, <prefix>/share/glintar-control/<name> Resources for a
// program in <prefix>/bin. When neither exists, the one beside the program (whoever uses it
// reports it missing).
QString ResourcesFolderFor(const QString &programFolder, const QString &executableName);

// Sort key that orders names with numbers naturally: the text split into runs of the digits
// 0-9 (each as a double) and runs of anything else (each as a QString). "Unit 12b" gives
// ("Unit ", 12.0, "b"); "007" gives (7.0); "" gives an empty list.
QVariantList NaturalSortKey(const QString &text);

// Deletes everything inside the folder and leaves the folder itself. Symbolic links are removed
// as links and never followed. An item that cannot be deleted stays and the walk goes on.
// Throws std::invalid_argument for an empty path (no folder given) or a path that is not a
// folder; nothing is deleted then.
void DeleteFolderContents(const QString &folderPath);

// Deletes the item: a folder with its whole tree (depth first), a link as a link, a file.
// An empty path or an absent item does nothing. Failures are silent.
void DeleteItemAndContents(const QString &itemPath);

} // namespace VorloCore
