#pragma once
// What the report window reaches outside itself: name look-ups, the Alt key, the save-file
// dialog, message boxes, the HTTPS transport, the clock and the system figures, with the build
// settings (report host, support address, connectivity host names). forThisMachine() gives
// the real ones; tests hand in fakes.

#include "app/AskUser.h"
#include "bugreport/ReportTransport.h"
#include "core/DialogFolder.h"
#include "platform/crash/SystemFacts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// The framework's blocking name look-up: the address as text, empty when the name does not
// resolve.
class HostLookup {
public:
    virtual ~HostLookup() = default;
    [[nodiscard]] virtual QString LookupIPAddress(const QString &hostName) = 0;
};

// The asynchronous state of the Alt key.
class KeyState {
public:
    virtual ~KeyState() = default;
    [[nodiscard]] virtual bool altHeld() const = 0;
};

// The save-file dialog for a text file: the chosen path, empty when the user cancelled.
// proposedPath: the folder to open in and the name to propose, as one absolute path.
class ReportFileChooser {
public:
    virtual ~ReportFileChooser() = default;
    [[nodiscard]] virtual QString chooseSaveFile(QWidget *parent, const QString &proposedPath) = 0;
};

struct BugReporterEnvironment {
    std::shared_ptr<SystemFacts> facts;
    std::shared_ptr<HostLookup> resolver;
    std::shared_ptr<KeyState> keys;
    std::shared_ptr<ReportFileChooser> files;
    // Where the save dialog starts; the program's other file dialogs share it. The start-up
    // object hands in the program's one; none: the documents folder.
    std::shared_ptr<DialogFolder> dialogFolder;
    std::shared_ptr<AskUser> ask;
    // A new transport for one window (the window owns it).
    std::function<std::unique_ptr<ReportTransport>()> makeTransport;
    std::function<QDateTime()> now;
    // The program's own report text (BugReporterConfiguration::GetCustomData).
    std::function<QString()> customData;
    // The running program's file, for the details; empty: not known.
    QString executablePath;
    QString reportHost;   // host[:port] of the report service
    QString supportEmail; // named in the message after a report was saved
    QStringList connectivityHosts;

    // The real services and the build settings.
    // customData reports no application until the caller points it at one (main does, once the
    // App exists).
    [[nodiscard]] static BugReporterEnvironment forThisMachine();
};
