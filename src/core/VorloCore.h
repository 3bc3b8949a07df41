#pragma once
// The maker's core module, built into both programs: logging with levels and the recent-log
// ring, and the small utilities every subsystem uses.

#include <QString>
#include <QStringList>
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
// (standard error, or the sink below) and keeps the tagged message in recentLog.
void Log(int level, const QString &message);

// Appends to recentLog, dropping the oldest entry beyond 51. Called by Log only.
void writeRecentLog(const QString &message);

// Every recentLog entry, each preceded by a carriage return; empty when there is none.
QString GetRecentLog();

// Where debug-log lines go: standard error unless a sink is installed (tests capture lines).
// Pass an empty function to restore standard error.
using DebugLogSink = std::function<void(const QString &line)>;
void setDebugLogSink(DebugLogSink sink);

// The platform's debug log: one line per call, no threshold, no tag (preference failures
// go straight here, as does the sink's output).
void writeDebugLog(const QString &line);

} // namespace VorloCore
