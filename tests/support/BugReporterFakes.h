#pragma once
// Stand-ins for what the bug-report window reaches outside itself: fixed system figures, a
// resolver that answers for chosen names, the Alt key, the save dialog, message boxes and a
// transport that records its posts (tests emit its signals to play the service's part).

#include "bugreport/BugReporterEnvironment.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace BugReportTest {

class FakeFacts final : public SystemFacts {
public:
    QString userName = QStringLiteral("tester");
    QString computerName = QStringLiteral("bench-pc");
    QString osName = QStringLiteral("Linux");
    QString osVersion = QStringLiteral("6.1.0 #1 SMP");
    int processors = 8;
    double physicalRam = 17179869184.0; // 16 GiB
    QString commandLine = QStringLiteral("glintar-control --demo");
    double memoryUsed = 2048;
    qint64 objectCount = 0;
    int memoryLoad = 45;
    double totalPhysical = 17179869184.0, availablePhysical = 8589934592.0;
    double totalPageFile = 2147483648.0, availablePageFile = 1073741824.0;
    double totalVirtual = 140737488355328.0, availableVirtual = 140000000000000.0;
    qint64 pageFaults = 1234;
    double peakWorkingSet = 300 * 1048576.0, workingSet = 200 * 1048576.0;
    double pagefileUsage = 0, peakPagefileUsage = 0;

    QString UserName() const override { return userName; }
    QString ComputerName() const override { return computerName; }
    QString OSName() const override { return osName; }
    QString OSVersionString() const override { return osVersion; }
    int ProcessorCount() const override { return processors; }
    double PhysicalRAM() const override { return physicalRam; }
    QString CommandLine() const override { return commandLine; }
    double RuntimeMemoryUsed() const override { return memoryUsed; }
    qint64 RuntimeObjectCount() const override { return objectCount; }
    int MemoryLoad() const override { return memoryLoad; }
    double TotalPhysicalMemory() const override { return totalPhysical; }
    double AvailablePhysicalMemory() const override { return availablePhysical; }
    double TotalPageFileMemory() const override { return totalPageFile; }
    double AvailablePageFileMemory() const override { return availablePageFile; }
    double TotalVirtualMemory() const override { return totalVirtual; }
    double AvailableVirtualMemory() const override { return availableVirtual; }
    qint64 PageFaultCount() const override { return pageFaults; }
    double PeakWorkingSetSize() const override { return peakWorkingSet; }
    double WorkingSetSize() const override { return workingSet; }
    double QuotaPeakPagedPoolUsage() const override { return 0; }
    double QuotaPagedPoolUsage() const override { return 0; }
    double QuotaPeakNonPagedPoolUsage() const override { return 0; }
    double QuotaNonPagedPoolUsage() const override { return 0; }
    double PagefileUsage() const override { return pagefileUsage; }
    double PeakPagefileUsage() const override { return peakPagefileUsage; }
};

// Answers "127.0.0.1" for the names in answering, nothing for the rest; records every ask.
class FakeHostLookup final : public HostLookup {
public:
    QStringList answering;
    QStringList asked;
    QString LookupIPAddress(const QString &hostName) override
    {
        asked << hostName;
        return answering.contains(hostName) ? QStringLiteral("127.0.0.1") : QString();
    }
};

class FakeKeys final : public KeyState {
public:
    bool alt = false;
    bool altHeld() const override { return alt; }
};

// Answers the save dialog with path (empty: the user cancels); records the path it was handed.
class FakeFiles final : public ReportFileChooser {
public:
    QString path;
    int asked = 0;
    QString proposed;
    QString chooseSaveFile(QWidget *, const QString &proposedPath) override
    {
        ++asked;
        proposed = proposedPath;
        return path;
    }
};

class RecordingAsk final : public AskUser {
public:
    QStringList messages;
    void showMessage(Icon, const QString &text) override { messages << text; }
};

class FakeTransport final : public ReportTransport {
public:
    QList<QPair<QUrl, QByteArray>> posts;
    void post(const QUrl &url, const QByteArray &formBody) override { posts.append({url, formBody}); }
};

// The five look-up names: loopback names only, and only the fake resolver ever sees them.
inline QStringList connectivityHosts()
{
    return {QStringLiteral("localhost"), QStringLiteral("ip6-localhost"), QStringLiteral("127.0.0.1"),
            QStringLiteral("::1"), QStringLiteral("localhost.localdomain")};
}

struct Fixture {
    std::shared_ptr<FakeFacts> facts = std::make_shared<FakeFacts>();
    std::shared_ptr<FakeHostLookup> resolver = std::make_shared<FakeHostLookup>();
    std::shared_ptr<FakeKeys> keys = std::make_shared<FakeKeys>();
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    // The program's own: where the save dialog starts follows the environment's folders.
    std::shared_ptr<DialogFolder> dialogFolder = std::make_shared<DialogFolder>();
    std::shared_ptr<RecordingAsk> ask = std::make_shared<RecordingAsk>();
    // The transport of the window made last (owned by that window).
    FakeTransport *transport = nullptr;
    QString customData = QStringLiteral("Run Time: 1.5\r Connected Glintars:\r\rRecent Log:");

    Fixture() { resolver->answering = connectivityHosts(); }

    BugReporterEnvironment services()
    {
        BugReporterEnvironment s;
        s.facts = facts;
        s.resolver = resolver;
        s.keys = keys;
        s.files = files;
        s.dialogFolder = dialogFolder;
        s.ask = ask;
        s.makeTransport = [this] {
            auto t = std::make_unique<FakeTransport>();
            transport = t.get();
            return std::unique_ptr<ReportTransport>(std::move(t));
        };
        s.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        s.customData = [this] { return customData; };
        s.reportHost = QStringLiteral("127.0.0.1:1");
        s.supportEmail = QStringLiteral("help@example.test");
        s.connectivityHosts = connectivityHosts();
        return s;
    }
};

// A posted form body's fields, decoded.
inline QHash<QString, QString> decodeForm(const QByteArray &body)
{
    QHash<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QString::fromUtf8(pair.left(eq)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return fields;
}

} // namespace BugReportTest
