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
    // llround() rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. Going through an
    // integer drops the sign of a result such as -0.4, which prints as 0 and not -0.
    const qint64 rounded = std::llround(value);
    return QString::number(rounded);
}

// 1024 * 1024 * 1024 bytes. memoryLines() compares with a strict greater-than, so a working set of
// exactly this size adds no warning.
constexpr double kHeavyWorkingSet = 1073741824.0;

// Popups, tool tips and splash screens fall to the default. windowType() keeps just the type bits,
// so hints such as frameless or stay-on-top do not affect the choice.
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

// The block on the executable, when its path is known.
QStringList executableLines(const QString &path)
{
    // An unknown path drops the whole block, its closing blank line included, so no gap is left in
    // the report.
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    // A file that no longer exists gives size 0, and a time the file system does not supply is
    // invalid, which DateString() prints as n/a. The empty last string is the blank line between
    // this block and the next.
    return {
        QStringLiteral("Executable Name: ") + file.fileName(),
        QStringLiteral("Executable Path: ") + file.absoluteFilePath(),
        QStringLiteral("Executable Size: ") + QString::number(file.size()),
        QStringLiteral("Executable Modification Date: ") + BugReporter::DateString(file.lastModified()),
        QStringLiteral("Executable Creation Date: ") + BugReporter::DateString(file.birthTime()),
        QString(),
    };
}

QStringList versionLines()
{
    // Each arg() fills the lowest-numbered marker still left, so the four calls must stay in this
    // order.
    return {
        QStringLiteral("Version: %1.%2.%3.%4")
            .arg(GlintarVersion::kMajor)
            .arg(GlintarVersion::kMinor)
            .arg(GlintarVersion::kBug)
            .arg(GlintarVersion::kBuild),
        QStringLiteral("Long Version: ") + QString::fromUtf8(GlintarVersion::kLongVersion),
        QStringLiteral("Short Version: ") + QString::fromUtf8(GlintarVersion::kShortVersion),
        QStringLiteral("Package Info: ") + QString::fromUtf8(GlintarVersion::kPackageInfo),
        QString(),
    };
}

QStringList systemLines(const SystemFacts &facts)
{
    const auto memory = &BugReporter::FormatMemory;
    // Read ahead of the other figures: the entries in the braces below are evaluated from top to
    // bottom, so a call placed there would run after the strings above it were made.
    const double memoryUsed = facts.RuntimeMemoryUsed();
    return {
        QStringLiteral("User name: ") + facts.UserName(),
        QStringLiteral("Computer name: ") + facts.ComputerName(),
        QStringLiteral("OS Name: ") + facts.OSName(),
        QStringLiteral("OS Version: ") + facts.OSVersionString(),
        QStringLiteral("ProcessorCount: ") + QString::number(facts.ProcessorCount()),
        QStringLiteral("CommandLine: ") + facts.CommandLine(),
        QStringLiteral("PhysicalRAM: ") + memory(facts.PhysicalRAM()),
        QStringLiteral("Runtime.MemoryUsed: ") + memory(memoryUsed),
        QStringLiteral("Runtime.ObjectCount: ") + QString::number(facts.RuntimeObjectCount()),
        QString(),
    };
}

QStringList memoryLines(const SystemFacts &facts)
{
    const auto memory = &BugReporter::FormatMemory;
    QStringList lines{
        QStringLiteral("Available Page File Memory: ") + memory(facts.AvailablePageFileMemory()),
        QStringLiteral("Available Physical Memory: ") + memory(facts.AvailablePhysicalMemory()),
        QStringLiteral("Available Virtual Memory: ") + memory(facts.AvailableVirtualMemory()),
        QStringLiteral("Memoryload: ") + QString::number(facts.MemoryLoad()) + QLatin1Char('%'),
        QStringLiteral("Total Page File Memory: ") + memory(facts.TotalPageFileMemory()),
        QStringLiteral("Total Physical Memory: ") + memory(facts.TotalPhysicalMemory()),
        QStringLiteral("Total Virtual Memory: ") + memory(facts.TotalVirtualMemory()),
        QStringLiteral("Page Fault Count: ") + QString::number(facts.PageFaultCount()),
        QStringLiteral("Peak Working Set Size: ") + memory(facts.PeakWorkingSetSize()),
        QStringLiteral("Working Set Size: ") + memory(facts.WorkingSetSize()),
        QStringLiteral("Quota Peak Paged Pool Usage: ") + memory(facts.QuotaPeakPagedPoolUsage()),
        QStringLiteral("Quota Paged Pool Usage: ") + memory(facts.QuotaPagedPoolUsage()),
        QStringLiteral("Quota Peak Non Paged Pool Usage: ") + memory(facts.QuotaPeakNonPagedPoolUsage()),
        QStringLiteral("Quota Non Paged Pool Usage: ") + memory(facts.QuotaNonPagedPoolUsage()),
        QStringLiteral("Pagefile Usage: ") + memory(facts.PagefileUsage()),
        QStringLiteral("Peak Pagefile Usage: ") + memory(facts.PeakPagefileUsage()),
    };
    if (facts.WorkingSetSize() > kHeavyWorkingSet)
        lines << QString() << QStringLiteral("This may be a crash due to heavy memory usage!");
    lines << QString();
    return lines;
}

QStringList exceptionLines(const CaughtException *exception)
{
    // ShowExceptionReporter() passes null when it was given back-trace lines of its own; the
    // details then have no exception block at all.
    if (!exception)
        return {};
    QStringList lines{
        QStringLiteral("Exception Type: ") + BugReporter::GetExceptionName(*exception),
        QStringLiteral("Message: ") + exception->message,
        QStringLiteral("Error Number: ") + QString::number(exception->errorNumber),
        QString(),
        QStringLiteral("Marrowby Backtrace:"),
    };
    lines << exception->stack << QString();
    return lines;
}

QStringList windowLines(const QWidget *window)
{
    QStringList lines{
        QStringLiteral("Class: ") + BugReporter::GetObjectClassName(window),
        QStringLiteral("Title: ") + window->windowTitle(),
    };
    // focusWidget() is the child that last took the focus inside this window, even when the window
    // is not the active one, so background windows can have this line too. A widget without an
    // object name is shown by its class.
    if (const QWidget *focus = window->focusWidget()) {
        const QString name = focus->objectName();
        lines << QStringLiteral("Focus: ") + (name.isEmpty() ? BugReporter::GetObjectClassName(focus) : name);
    }
    lines << QString();
    return lines;
}

// Read after the exception block: the report's own window (hidden still) counts but is never
// listed.
QStringList windowsLines()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isReportableWindow(widget))
            windows << widget;
    }
    if (windows.isEmpty())
        return {};
    // The count covers the reportable top-level windows, the blocks below just the visible ones
    // other than the report. With a main window, a hidden dialog and the report this reads "3
    // windows:" and one block follows.
    QStringList lines{QString::number(windows.size()) + QStringLiteral(" windows:")};
    for (const QWidget *window : windows) {
        if (window->isVisible() && !qobject_cast<const BugReporter *>(window))
            lines << windowLines(window);
    }
    return lines;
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
    // The limit is 1500 and not 1024, so small amounts keep more digits: 1499 stays "1499 Bytes",
    // while 1500 is divided to 1.46 and prints "1 KB". There is no step above MB: 5 * 1024 * 1024
    // * 1024 bytes print as "5120 MB".
    if (x < 1500)
        return wholeNumber(x) + QStringLiteral(" Bytes");
    const double y = x / 1024;
    if (y < 1500)
        return wholeNumber(y) + QStringLiteral(" KB");
    return wholeNumber(y / 1024) + QStringLiteral(" MB");
}

// Builds mIDetails, which MakeReport() later copies into the report. ReasonText must be set before
// the call, as the first block takes it. Since a block is in the debug log before the next one is
// read, a failure while reading a later block still leaves the earlier ones there.
void BugReporter::SetDetails(const CaughtException *exception)
{
    QStringList lines;
    // Each block is logged as soon as it is made, before the next is read.
    const auto add = [this, &lines](const QStringList &block) {
        for (const QString &line : block)
            lines << log(line);
    };

    // Without a clock the invalid QDateTime comes out as n/a.
    add({ReasonText, QString(),
         QStringLiteral("Current date: ") + DateString(mSvc.now ? mSvc.now() : QDateTime()), QString()});
    add(executableLines(mSvc.executablePath));
    add(versionLines());
    // Without system facts both blocks are skipped and the details go on with the exception.
    if (const SystemFacts *facts = mSvc.facts.get()) {
        add(systemLines(*facts));
        add(memoryLines(*facts));
    }
    add(exceptionLines(exception));
    add(windowsLines());

    const QString custom = mSvc.customData ? mSvc.customData() : QString();
    if (!custom.isEmpty()) {
        // Its lines are joined with CR (its outside texts made one line each): the debug log
        // gets them a line each, the report the custom data as it is.
        logEachLine(custom);
        // Kept as one entry with its CRs inside; linesOf() cuts at them when MakeReport() runs, so
        // the finished report still shows separate lines.
        lines << custom;
        add({QString()});
    }

    mIDetails = lines.join(QLatin1Char('\n'));
}
