// The diagnostics block of a report: reason, date, executable, versions, system, memory, the
// exception with its stack, the open windows and the program's own data.
#include "bugreport/BugReporter.h"

#include "core/VorloCore.h"

#include <GlintarVersion.h>

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace {
// The "-0" pattern: rounded to a whole number, a minus sign only for a negative result.
QString wholeNumber(double value)
{
    const qint64 rounded = std::llround(value);
    return QString::number(rounded);
}

constexpr double kHeavyWorkingSet = 1073741824.0;

bool isReportableWindow(const QWidget *widget)
{
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Writes the text to the debug log a line each, split at its CRs.
void logEachLine(const QString &text)
{
    for (const QString &line : text.split(QChar(13)))
        VorloCore::writeDebugLog(line);
}
} // namespace

QString BugReporter::FormatMemory(double x)
{
    if (x < 1500)
        return wholeNumber(x) + QStringLiteral(" Bytes");
    const double y = x / 1024;
    if (y < 1500)
        return wholeNumber(y) + QStringLiteral(" KB");
    return wholeNumber(y / 1024) + QStringLiteral(" MB");
}

void BugReporter::SetDetails(const CaughtException *exception)
{
    QStringList lines;
    auto add = [this, &lines](const QString &line) { lines << log(line); };

    add(ReasonText);
    add(QString());
    add(QStringLiteral("Current date: ") + DateString(mSvc.now ? mSvc.now() : QDateTime()));
    add(QString());

    if (!mSvc.executablePath.isEmpty()) {
        const QFileInfo file(mSvc.executablePath);
        add(QStringLiteral("Executable Name: ") + file.fileName());
        add(QStringLiteral("Executable Path: ") + file.absoluteFilePath());
        add(QStringLiteral("Executable Size: ") + QString::number(file.size()));
        add(QStringLiteral("Executable Modification Date: ") + DateString(file.lastModified()));
        add(QStringLiteral("Executable Creation Date: ") + DateString(file.birthTime()));
        add(QString());
    }

    add(QStringLiteral("Version: %1.%2.%3.%4")
            .arg(GlintarVersion::kMajor)
            .arg(GlintarVersion::kMinor)
            .arg(GlintarVersion::kBug)
            .arg(GlintarVersion::kBuild));
    add(QStringLiteral("Long Version: ") + QString::fromUtf8(GlintarVersion::kLongVersion));
    add(QStringLiteral("Short Version: ") + QString::fromUtf8(GlintarVersion::kShortVersion));
    add(QStringLiteral("Package Info: ") + QString::fromUtf8(GlintarVersion::kPackageInfo));
    add(QString());

    const SystemFacts *facts = mSvc.facts.get();
    if (facts) {
        const double memoryUsed = facts->RuntimeMemoryUsed();
        add(QStringLiteral("User name: ") + facts->UserName());
        add(QStringLiteral("Computer name: ") + facts->ComputerName());
        add(QStringLiteral("OS Name: ") + facts->OSName());
        add(QStringLiteral("OS Version: ") + facts->OSVersionString());
        add(QStringLiteral("ProcessorCount: ") + QString::number(facts->ProcessorCount()));
        add(QStringLiteral("CommandLine: ") + facts->CommandLine());
        add(QStringLiteral("PhysicalRAM: ") + FormatMemory(facts->PhysicalRAM()));
        add(QStringLiteral("Runtime.MemoryUsed: ") + FormatMemory(memoryUsed));
        add(QStringLiteral("Runtime.ObjectCount: ") + QString::number(facts->RuntimeObjectCount()));
        add(QString());

        add(QStringLiteral("Available Page File Memory: ") + FormatMemory(facts->AvailablePageFileMemory()));
        add(QStringLiteral("Available Physical Memory: ") + FormatMemory(facts->AvailablePhysicalMemory()));
        add(QStringLiteral("Available Virtual Memory: ") + FormatMemory(facts->AvailableVirtualMemory()));
        add(QStringLiteral("Memoryload: ") + QString::number(facts->MemoryLoad()) + QLatin1Char('%'));
        add(QStringLiteral("Total Page File Memory: ") + FormatMemory(facts->TotalPageFileMemory()));
        add(QStringLiteral("Total Physical Memory: ") + FormatMemory(facts->TotalPhysicalMemory()));
        add(QStringLiteral("Total Virtual Memory: ") + FormatMemory(facts->TotalVirtualMemory()));
        add(QStringLiteral("Page Fault Count: ") + QString::number(facts->PageFaultCount()));
        add(QStringLiteral("Peak Working Set Size: ") + FormatMemory(facts->PeakWorkingSetSize()));
        add(QStringLiteral("Working Set Size: ") + FormatMemory(facts->WorkingSetSize()));
        add(QStringLiteral("Quota Peak Paged Pool Usage: ") + FormatMemory(facts->QuotaPeakPagedPoolUsage()));
        add(QStringLiteral("Quota Paged Pool Usage: ") + FormatMemory(facts->QuotaPagedPoolUsage()));
        add(QStringLiteral("Quota Peak Non Paged Pool Usage: ") +
            FormatMemory(facts->QuotaPeakNonPagedPoolUsage()));
        add(QStringLiteral("Quota Non Paged Pool Usage: ") + FormatMemory(facts->QuotaNonPagedPoolUsage()));
        add(QStringLiteral("Pagefile Usage: ") + FormatMemory(facts->PagefileUsage()));
        add(QStringLiteral("Peak Pagefile Usage: ") + FormatMemory(facts->PeakPagefileUsage()));
        if (facts->WorkingSetSize() > kHeavyWorkingSet) {
            add(QString());
            add(QStringLiteral("This may be a crash due to heavy memory usage!"));
        }
        add(QString());
    }

    if (exception) {
        add(QStringLiteral("Exception Type: ") + GetExceptionName(*exception));
        add(QStringLiteral("Message: ") + exception->message);
        add(QStringLiteral("Error Number: ") + QString::number(exception->errorNumber));
        add(QString());
        add(QStringLiteral("Marrowby Backtrace:"));
        for (const QString &frame : exception->stack)
            add(frame);
        add(QString());
    }

    // Read after the exception block: this window (hidden still) counts but is never listed.
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isReportableWindow(widget))
            windows << widget;
    }
    if (!windows.isEmpty()) {
        add(QString::number(windows.size()) + QStringLiteral(" windows:"));
        for (QWidget *window : windows) {
            if (!window->isVisible() || qobject_cast<BugReporter *>(window))
                continue;
            add(QStringLiteral("Class: ") + GetObjectClassName(window));
            add(QStringLiteral("Title: ") + window->windowTitle());
            if (QWidget *focus = window->focusWidget()) {
                const QString name = focus->objectName();
                add(QStringLiteral("Focus: ") + (name.isEmpty() ? GetObjectClassName(focus) : name));
            }
            add(QString());
        }
    }

    const QString custom = mSvc.customData ? mSvc.customData() : QString();
    if (!custom.isEmpty()) {
        // Its lines are joined with CR (its outside texts made one line each): the debug log
        // gets them a line each, the report the custom data as it is.
        logEachLine(custom);
        lines << custom;
        add(QString());
    }

    mIDetails = lines.join(QLatin1Char('\n'));
}
