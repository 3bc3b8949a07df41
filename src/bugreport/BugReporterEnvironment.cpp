/*
 * Supplies the working versions of what the report window reaches outside itself, built on Qt and
 * the build settings. forThisMachine() puts them into one structure, which a crash entry point
 * later hands to the window; copies of the structure share the same service objects.
 */
#include "bugreport/BugReporterEnvironment.h"

#include "bugreport/BugReporterConfiguration.h"
#include "bugreport/HttpsReportTransport.h"
#include "mainwindow/MessageBoxAskUser.h"
#include "platform/crash/ProcSystemFacts.h"

#include <GlintarVersion.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>

namespace {
class HostInfoLookup final : public HostLookup {
public:
    QString LookupIPAddress(const QString &hostName) override
    {
        // Blocks the calling thread until the look-up has ended. A failure and an empty address
        // list both give the empty string that callers count as no answer.
        const QHostInfo info = QHostInfo::fromName(hostName);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return {};
        return info.addresses().first().toString();
    }
};

class QtKeyState final : public KeyState {
public:
    // Asks the window system for the present state, so a key pressed without an event reaching
    // this program still counts.
    bool altHeld() const override { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }
};

class DialogFileChooser final : public ReportFileChooser {
public:
    QString chooseSaveFile(QWidget *parent, const QString &proposedPath) override
    {
        return QFileDialog::getSaveFileName(parent, QString(), proposedPath, QStringLiteral("Text (*.txt)"));
    }
};
} // namespace

BugReporterEnvironment BugReporterEnvironment::forThisMachine()
{
    // dialogFolder stays unset here; until a caller fills it, DoSave() proposes the documents
    // folder.
    BugReporterEnvironment services;
    services.facts = std::make_shared<ProcSystemFacts>();
    services.resolver = std::make_shared<HostInfoLookup>();
    services.keys = std::make_shared<QtKeyState>();
    services.files = std::make_shared<DialogFileChooser>();
    services.ask = std::make_shared<MessageBoxAskUser>();
    // A factory and not a shared object, because each window owns its transport.
    services.makeTransport = [] { return std::make_unique<HttpsReportTransport>(); };
    services.now = [] { return QDateTime::currentDateTime(); };
    services.customData = [] { return BugReporterConfiguration::GetCustomData(nullptr); };
    // Needs the application object to exist already.
    services.executablePath = QCoreApplication::applicationFilePath();
    services.reportHost = QString::fromUtf8(GlintarVersion::kReportHost);
    services.supportEmail = QString::fromUtf8(GlintarVersion::kSupportEmail);
    for (const char *host : GlintarVersion::kConnectivityHosts)
        services.connectivityHosts << QString::fromUtf8(host);
    return services;
}
