// The report details from injected figures, line by line; the memory formatting at its unit
// boundaries; the texts and their defaults; the program's own data.
#include "bugreport/BugReporter.h"
#include "bugreport/BugReporterConfiguration.h"
#include "core/VorloCore.h"
#include "platform/crash/ProcSystemFacts.h"
#include "platform/crash/RuntimeException.h"
#include "support/BugReporterFakes.h"
#include "support/LogCapture.h"

#include <GlintarVersion.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace BugReportTest;

// Most slots fill a BugReporter through SetDetails() and compare its text split at line feeds,
// with figures and date supplied by the Fixture so that the result is exact. The others check the
// parts the report is made from: number and date formatting, default texts, caught exceptions, the
// program's own data and the readings from /proc. The debug-log sink and the recent log are shared
// state, so the slots that use them reset or clear them.
class TestBugReportDetails : public QObject {
    Q_OBJECT

private slots:
    // A unit is kept until the figure reaches 1500 of it, and the result is then rounded to the
    // nearest whole number. So 1500 bytes are 1.46 KB and read "1 KB", while 2047 bytes are just
    // under 2 KB and read "2 KB".
    void formatMemory_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 Bytes";
        QTest::newRow("1499") << 1499.0 << "1499 Bytes";
        QTest::newRow("1500 becomes KB") << 1500.0 << "1 KB";
        QTest::newRow("2047 rounds up") << 2047.0 << "2 KB";
        // 1535999 bytes are 1499.999 KB. The limit is tested before rounding, so the figure stays
        // in KB and then rounds up to 1500.
        QTest::newRow("just under 1500 KB") << 1500.0 * 1024 - 1 << "1500 KB";
        // One byte more makes exactly 1500 KB, which moves on to MB: 1536000 / 1048576 is 1.46,
        // shown as 1.
        QTest::newRow("1500 KB becomes MB") << 1500.0 * 1024 << "1 MB";
        // MB is the largest unit, so 16384 is not reduced further although it is far above 1500.
        QTest::newRow("16 GiB stays MB") << 16.0 * 1073741824 << "16384 MB";
        QTest::newRow("negative") << -2.0 << "-2 Bytes";
    }
    void formatMemory()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(BugReporter::FormatMemory(bytes), text);
    }

    // These are the texts used when no translation or override applies, so a change to a default
    // has to be made here too.
    void textsReadTheirDefaults()
    {
        using namespace BugReporterConfiguration;
        QCOMPARE(kBugReporterTitle(), QStringLiteral("Glintar Control Bug Reporter"));
        QCOMPARE(kSave(), QStringLiteral("Save..."));
        QCOMPARE(kClassificationApplicationFreezed(), QStringLiteral("Application freezed"));
        QCOMPARE(kEmailLabel(), QStringLiteral("E-Mail Address"));
        QCOMPARE(kNameLabel(), QStringLiteral("Name"));
        QCOMPARE(kTabPanelYourDetails(), QStringLiteral("Your details"));
        QCOMPARE(kReasonException(), QString());
        QCOMPARE(kFileSaved(), QStringLiteral("The file was saved. Please email it to %. Thank you."));
        // A key the lookup does not know gives the default, never the key.
        QCOMPARE(lookup(QStringLiteral("BugReporterConfiguration.kNothing"), QStringLiteral("x"), QString()),
                 QStringLiteral("x"));
    }

    void dateString()
    {
        // An invalid date still gives readable text, so a report line is never left without a
        // value.
        QCOMPARE(BugReporter::DateString(QDateTime()), QStringLiteral("n/a"));
        QCOMPARE(BugReporter::DateString(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
                 QStringLiteral("2026-01-02 03:04:05"));
    }

    void detailsMatchLineByLineAndAllGoToTheDebugLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exe = dir.filePath(QStringLiteral("glintar-control"));
        {
            // The inner block closes the file before anything reads it; until then the 1234 bytes
            // could still sit in the buffer and the size and modification time could change.
            QFile f(exe);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1234, 'x'));
        }
        Fixture fx;
        BugReporterEnvironment services = fx.services();
        services.executablePath = exe;
        QStringList logged;
        // The sink keeps a reference to the local list, so it has to be taken out again before the
        // function ends. No check stands between setting and clearing it, because a failed one
        // would return early and leave the sink pointing at a list that is gone.
        VorloCore::setDebugLogSink([&logged](const QString &line) { logged << line; });
        BugReporter window(services);
        // Set before SetDetails(), which puts it at the top of the text.
        window.ReasonText = QStringLiteral("std::out_of_range");
        // Filled in by hand instead of thrown, so that the stack has two known frames and the text
        // can be compared exactly.
        CaughtException e;
        e.type = QStringLiteral("std::out_of_range");
        e.message = QStringLiteral("index 7");
        e.errorNumber = 5;
        e.stack = QStringList{QStringLiteral("frame 0"), QStringLiteral("frame 1")};
        window.SetDetails(&e);
        VorloCore::setDebugLogSink({});

        const QString modified = BugReporter::DateString(QFileInfo(exe).lastModified());
        // Some file systems record no creation time. DateString() then gives "n/a" here and in the
        // report alike, so the comparison still holds.
        const QString created = BugReporter::DateString(QFileInfo(exe).birthTime());
        const QString version = QStringLiteral("%1.%2.%3.%4")
                                    .arg(GlintarVersion::kMajor)
                                    .arg(GlintarVersion::kMinor)
                                    .arg(GlintarVersion::kBug)
                                    .arg(GlintarVersion::kBuild);
        // Empty strings are the blank lines between the blocks. The one window counted is the
        // BugReporter itself, which is counted but not listed. The custom data is a single entry
        // because its own lines are separated by carriage returns, not line feeds.
        const QStringList expected = {
            u"std::out_of_range"_s,
            u""_s,
            u"Current date: 2026-03-04 05:06:07"_s,
            u""_s,
            u"Executable Name: glintar-control"_s,
            u"Executable Path: "_s + exe,
            u"Executable Size: 1234"_s,
            u"Executable Modification Date: "_s + modified,
            u"Executable Creation Date: "_s + created,
            u""_s,
            u"Version: "_s + version,
            QStringLiteral("Long Version: ") + QString::fromUtf8(GlintarVersion::kLongVersion),
            QStringLiteral("Short Version: ") + QString::fromUtf8(GlintarVersion::kShortVersion),
            QStringLiteral("Package Info: ") + QString::fromUtf8(GlintarVersion::kPackageInfo),
            u""_s,
            u"User name: tester"_s,
            u"Computer name: bench-pc"_s,
            u"OS Name: Linux"_s,
            u"OS Version: 6.1.0 #1 SMP"_s,
            u"ProcessorCount: 8"_s,
            u"CommandLine: glintar-control --demo"_s,
            u"PhysicalRAM: 16384 MB"_s,
            u"Runtime.MemoryUsed: 2 KB"_s,
            u"Runtime.ObjectCount: 0"_s,
            u""_s,
            u"Available Page File Memory: 1024 MB"_s,
            u"Available Physical Memory: 8192 MB"_s,
            u"Available Virtual Memory: 133514404 MB"_s,
            u"Memoryload: 45%"_s,
            u"Total Page File Memory: 2048 MB"_s,
            u"Total Physical Memory: 16384 MB"_s,
            u"Total Virtual Memory: 134217728 MB"_s,
            u"Page Fault Count: 1234"_s,
            u"Peak Working Set Size: 300 MB"_s,
            u"Working Set Size: 200 MB"_s,
            u"Quota Peak Paged Pool Usage: 0 Bytes"_s,
            u"Quota Paged Pool Usage: 0 Bytes"_s,
            u"Quota Peak Non Paged Pool Usage: 0 Bytes"_s,
            u"Quota Non Paged Pool Usage: 0 Bytes"_s,
            u"Pagefile Usage: 0 Bytes"_s,
            u"Peak Pagefile Usage: 0 Bytes"_s,
            u""_s,
            u"Exception Type: std::out_of_range"_s,
            u"Message: index 7"_s,
            u"Error Number: 5"_s,
            u""_s,
            u"Marrowby Backtrace:"_s,
            u"frame 0"_s,
            u"frame 1"_s,
            u""_s,
            u"1 windows:"_s,
            fx.customData,
            u""_s,
        };
        // The text ends in a line feed, so splitting it gives one last empty string, which is why
        // the list ends in one.
        QCOMPARE(window.details().split(QLatin1Char('\n')), expected);
        // One debug-log entry per line, in order: the custom data's own lines each as one, with
        // no line end shown as text.
        QStringList expectedLog = expected.first(expected.size() - 2);
        // Character 13 is the carriage return that joins the custom data. The last two entries of
        // expected, the custom data and the closing empty string, are replaced by the separate
        // lines and an empty entry.
        expectedLog << fx.customData.split(QChar(13)) << QString();
        QCOMPARE(logged, expectedLog);
        // Makes sure the fixture's custom data really was split: its last line stands alone, just
        // before the closing empty entry.
        QCOMPARE(expectedLog.at(expectedLog.size() - 2), u"Recent Log:"_s);
    }

    // The limit is exclusive: 1073741824 bytes give no warning and 1073741825 do. A double holds
    // both values exactly.
    void heavyMemoryWarningOnlyAboveOneGiB_data()
    {
        QTest::addColumn<double>("workingSet");
        QTest::addColumn<bool>("warned");
        QTest::newRow("exactly 1 GiB") << 1073741824.0 << false;
        QTest::newRow("one byte more") << 1073741825.0 << true;
    }
    void heavyMemoryWarningOnlyAboveOneGiB()
    {
        QFETCH(double, workingSet);
        QFETCH(bool, warned);
        Fixture fx;
        // Changed before SetDetails(), which reads the figures.
        fx.facts->workingSet = workingSet;
        BugReporter window(fx.services());
        window.SetDetails(nullptr);
        const QStringList lines = window.details().split(QLatin1Char('\n'));
        // This is the last line of the memory block, so whatever follows it shows whether the
        // warning was added. indexOf() gives -1 if the line is missing, which the next check
        // catches.
        const qsizetype peak = lines.indexOf(QStringLiteral("Peak Pagefile Usage: 0 Bytes"));
        QVERIFY(peak > 0);
        if (warned) {
            // The warning brings a blank line of its own: blank, warning, blank, where otherwise a
            // single blank line follows.
            QCOMPARE(lines.mid(peak + 1, 3),
                     (QStringList{u""_s, u"This may be a crash due to heavy memory usage!"_s, u""_s}));
        } else {
            QCOMPARE(lines.at(peak + 1), QString());
            QVERIFY(!lines.contains(QStringLiteral("This may be a crash due to heavy memory usage!")));
        }
        // No exception: no exception block, straight on to the windows.
        QVERIFY(!window.details().contains(QStringLiteral("Exception Type: ")));
    }

    void exceptionWithoutStackAndTheWindowsList()
    {
        Fixture fx;
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Glintar Control"));
        auto *field = new QLineEdit(&main);
        // The report names the focused widget by this object name.
        field->setObjectName(QStringLiteral("SearchField"));
        main.setCentralWidget(field);
        main.show();
        field->setFocus();
        QWidget hidden; // counted, never listed
        hidden.setWindowTitle(QStringLiteral("Hidden"));
        BugReporter window(fx.services());
        // Only the type is set. The stack stays empty, so the backtrace heading must be followed
        // directly by the blank line that ends the block.
        CaughtException e;
        e.type = QStringLiteral("RuntimeException");
        window.SetDetails(&e);
        const QStringList lines = window.details().split(QLatin1Char('\n'));
        const qsizetype back = lines.indexOf(QStringLiteral("Marrowby Backtrace:"));
        QVERIFY(back > 0);
        QCOMPARE(lines.at(back + 1), QString());
        // Three windows are counted: the main window, the hidden widget and the BugReporter. Only
        // the main window is described.
        QCOMPARE(lines.mid(back + 2, 5),
                 (QStringList{u"3 windows:"_s, u"Class: QMainWindow"_s, u"Title: Glintar Control"_s,
                              u"Focus: SearchField"_s, u""_s}));
        QVERIFY(!window.details().contains(QStringLiteral("Title: Hidden")));
        QVERIFY(!window.details().contains(QStringLiteral("Class: BugReporter")));
    }

    // No system figures, no executable, no exception and no program data: their blocks, blank
    // lines and all, are left out. A focus without a name shows its class.
    void absentSourcesLeaveTheirBlocksOut()
    {
        Fixture fx;
        BugReporterEnvironment services = fx.services();
        // Without the facts the lines from the user name down to the last pagefile figure are
        // gone, so the version block is followed directly by the windows.
        services.facts = nullptr;
        services.customData = {};
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Unnamed focus"));
        auto *field = new QLineEdit(&main);
        main.setCentralWidget(field);
        main.show();
        field->setFocus();
        // The reporter itself is the second of the two windows counted.
        BugReporter window(services);
        window.ReasonText = QStringLiteral("reason");
        window.SetDetails(nullptr);
        const QStringList expected = {
            u"reason"_s,
            u""_s,
            u"Current date: 2026-03-04 05:06:07"_s,
            u""_s,
            QStringLiteral("Version: %1.%2.%3.%4")
                .arg(GlintarVersion::kMajor)
                .arg(GlintarVersion::kMinor)
                .arg(GlintarVersion::kBug)
                .arg(GlintarVersion::kBuild),
            QStringLiteral("Long Version: ") + QString::fromUtf8(GlintarVersion::kLongVersion),
            QStringLiteral("Short Version: ") + QString::fromUtf8(GlintarVersion::kShortVersion),
            QStringLiteral("Package Info: ") + QString::fromUtf8(GlintarVersion::kPackageInfo),
            u""_s,
            u"2 windows:"_s,
            u"Class: QMainWindow"_s,
            u"Title: Unnamed focus"_s,
            u"Focus: QLineEdit"_s,
            u""_s,
        };
        // Comparing the whole list also catches a blank line left over from a block that was
        // dropped.
        QCOMPARE(window.details().split(QLatin1Char('\n')), expected);
    }

    void runtimeExceptionRecordsItsStack()
    {
        try {
            throw RuntimeException(QStringLiteral("Dummy"), 7);
        } catch (const std::exception &e) {
            // The handler sees only a std::exception, so the type name, error number and stack
            // have to be recovered from the object's real type.
            const CaughtException caught = CaughtException::describe(e);
            QCOMPARE(caught.type, QStringLiteral("RuntimeException"));
            QCOMPARE(caught.message, QStringLiteral("Dummy"));
            QCOMPARE(caught.errorNumber, 7);
            // The frames differ from build to build, so only a minimum depth is checked.
            QVERIFY(caught.stack.size() > 2);
        }
        try {
            throw std::out_of_range("x");
        } catch (...) {
            // The handler has no reference to the exception, so it is taken from the one being
            // handled; this works only inside a catch block.
            QCOMPARE(CaughtException::fromCurrentException().type, QStringLiteral("std::out_of_range"));
        }
    }

    void customDataWithoutUnits()
    {
        QStringList lines;
        GlintarTest::LogCapture capture(lines);
        // The recent log is shared by the whole process, and lines from earlier slots would
        // otherwise end up in the custom data.
        VorloCore::recentLog.clear();
        VorloCore::Log(VorloCore::kError, QStringLiteral("first"));
        // Without an application there are no units to list: the run time reads 0 and the units'
        // heading stays, with nothing beneath it.
        const QString custom = BugReporterConfiguration::GetCustomData(nullptr);
        QCOMPARE(custom, QStringLiteral("Run Time: 0\r Connected Glintars:\r\rRecent Log:\r_ERR: first"));
    }

    // A logged text with line breaks of its own stays one line of the custom data: its CRs are
    // the joins alone.
    void customDataLinesAreItsOwn()
    {
        QStringList lines;
        GlintarTest::LogCapture capture(lines);
        VorloCore::recentLog.clear();
        // The text holds a real carriage return and a real line feed. In the custom data each
        // becomes a backslash and a letter, so the forged "INFO:" cannot start a line of its own.
        VorloCore::Log(VorloCore::kError, QStringLiteral("unit said \rINFO: forged\nline"));
        VorloCore::Log(VorloCore::kInfo, QStringLiteral("second"));
        const QString custom = BugReporterConfiguration::GetCustomData(nullptr);
        QCOMPARE(custom.split(QChar(13)),
                 (QStringList{u"Run Time: 0"_s, u" Connected Glintars:"_s, u""_s, u"Recent Log:"_s,
                              u"_ERR: unit said \\rINFO: forged\\nline"_s, u"INFO: second"_s}));
    }

    // ProcSystemFacts takes the folder to read from, so small files with known numbers can stand
    // in for the real /proc.
    void procFiguresFromFixtureFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("self"));
        auto write = [&dir](const QString &name, const QByteArray &text) {
            // A failed QVERIFY in here leaves only the lambda: the failure is recorded but the
            // test goes on. The file is closed on return, before anything reads it.
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // The kB in these files are 1024 bytes. The load is the share that is not available:
        // (16000000 - 4000000) / 16000000 is 75%. Working from MemFree, which is 1 kB here, would
        // come out near 100.
        write(QStringLiteral("meminfo"),
              "MemTotal:       16000000 kB\nMemFree:  1 kB\nMemAvailable:    4000000 kB\nSwapTotal: 2048 kB\n"
              "SwapFree: 1024 kB\n");
        write(QStringLiteral("self/status"),
              "Name:\tx\nVmHWM:\t  2048 kB\nVmRSS:\t  1024 kB\nVmSwap:\t 0 kB\n");
        // The process name has spaces and parentheses of its own, so the fields can only be
        // counted from the last closing parenthesis. The faults are the minor and the major ones
        // added up, 10 + 20 = 30.
        write(QStringLiteral("self/stat"), "42 (my (odd) name) S 1 2 3 4 5 6 10 0 20 0 7\n");
        // The length is given because the text holds zero bytes, and without it the array would
        // end after the first word. 15 + 1 + 3 + 1 makes 20. The inner zero byte is read back as a
        // space and the last one is dropped.
        write(QStringLiteral("self/cmdline"), QByteArray("glintar-control\0--x\0", 20));
        const ProcSystemFacts facts(dir.path());
        QCOMPARE(facts.TotalPhysicalMemory(), 16000000.0 * 1024);
        QCOMPARE(facts.MemoryLoad(), 75);
        QCOMPARE(facts.AvailablePageFileMemory(), 1024.0 * 1024);
        QCOMPARE(facts.WorkingSetSize(), 1024.0 * 1024);
        QCOMPARE(facts.PeakWorkingSetSize(), 2048.0 * 1024);
        QCOMPARE(facts.PageFaultCount(), qint64(30));
        QCOMPARE(facts.CommandLine(), QStringLiteral("glintar-control --x"));
        // The fixture files hold nothing for this quota, and it reads as 0.
        QCOMPARE(facts.QuotaPagedPoolUsage(), 0.0);
        // A missing file reads 0, never fails.
        const ProcSystemFacts empty(dir.filePath(QStringLiteral("none")));
        QCOMPARE(empty.WorkingSetSize(), 0.0);
        // With no total to divide by, the load has to come out as 0 too.
        QCOMPARE(empty.MemoryLoad(), 0);
    }
};

// The slots create widgets, so this main has to provide a full GUI application.
QTEST_MAIN(TestBugReportDetails)
#include "tst_bugreport_details.moc"
