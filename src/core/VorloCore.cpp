#include "core/VorloCore.h"

#include <QLocale>
#include <QTime>
#include <cstdio>

namespace VorloCore {

QString programName;
int logLevel = 0;
QStringList recentLog;

namespace {
constexpr int kRecentLogSize = 51;
DebugLogSink &sinkRef()
{
    static DebugLogSink sink;
    return sink;
}

QString tagFor(int level)
{
    switch (level) {
    case kDebug: return QStringLiteral("DBUG: ");
    case kInfo: return QStringLiteral("INFO: ");
    case kWarning: return QStringLiteral("WARN: ");
    case kError: return QStringLiteral("_ERR: ");
    case kCritical: return QStringLiteral("CRIT: ");
    default: return QString();
    }
}
} // namespace

void setDebugLogSink(DebugLogSink sink) { sinkRef() = std::move(sink); }

void writeDebugLog(const QString &line)
{
    if (sinkRef()) {
        sinkRef()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void Log(int level, const QString &message)
{
    if (level < logLevel)
        return;
    const QString tagged = tagFor(level) + message;
    const QString time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    writeDebugLog(programName + QStringLiteral(" - ") + time + QStringLiteral(" - ") + tagged);
    writeRecentLog(tagged);
}

void writeRecentLog(const QString &message)
{
    recentLog.append(message);
    if (recentLog.size() > kRecentLogSize)
        recentLog.removeFirst();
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

} // namespace VorloCore
